// The postpone dialogs.
#pragma once
#include <string>

// True with the path of the file to write, false when the user goes back to the simulation.
bool ConfirmPostpone(std::string& path);
std::string AskPostponeNumber();
