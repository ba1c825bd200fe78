// simulate's run: a new simulation or a resumed one, plain or in shards.
#pragma once
#include <string>
#include <vector>

// simulate [options] SETTINGS TABLES COUNTS, simulate [options] --resume N NAME; args without the
// program's name. The exit status.
int RunCommand(const std::vector<std::string>& args, const char* argv0);
