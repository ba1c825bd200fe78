// Reading the compiled strategy tables and taking the index variables.
#pragma once

void LoadStrategyTables();
void TakeIndexVariables();
