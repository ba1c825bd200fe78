// The current results screen: the count table (rows 1 to 13), the parameter block (columns 1 to 22
// of rows 15 to 24) and the results block (from column 23 of rows 15 to 23).
#pragma once

// Draws the parameter block, computes the results and draws the count table and the results block.
void ShowCurrentResults();
// The same screen from the results as they stand in the state, without computing them again.
void DrawCurrentResults();
