// simulate serve: the local web front end, a program of its own (simulate-serve) installed beside
// simulate, so that the HTTP library stays out of simulate itself.
#pragma once
#include <string>
#include <vector>

// The name of the web front end's program.
inline constexpr const char* kServeProgram = "simulate-serve";

// simulate serve [--port P] [--host H] [--reports DIR] [--jobs N] ...; args without the word serve.
// Replaces this process with simulate-serve beside simulate, passing the arguments on; when that
// program is not there (built only where cpp-httplib is found), says which package it needs and
// returns 1.
int ServeCommand(const std::vector<std::string>& args, const char* argv0);
