// simulate rerun: a simulation run again from the inputs held in its JSON twin.
#pragma once
#include <string>
#include <vector>

// simulate rerun FILE.json [--shoes N] [--seed S] [--reports DIR] [--bin DIR] [figure options];
// args without the word rerun. The exit status, that of the simulation run again.
int RerunCommand(const std::vector<std::string>& args, const char* argv0);
