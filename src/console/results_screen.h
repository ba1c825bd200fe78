// The current results screen.
#pragma once

void ShowCurrentResults();
