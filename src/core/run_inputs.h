// The inputs of a run as its front end described them: a JSON text (settings by name, ini
// variables, playing tables, counting system) that the front end leaves in a file named by the
// extension "runInputs". It is carried into the results twins beside the report and into a shard's
// state file, so that a merged run still knows what was played. Empty when the front end gave none.
#pragma once
#include <string>

extern std::string runInputsText;

// Reads and deletes the file named by the extension "runInputs", if given. Returns an empty text
// when all is well, otherwise what is wrong.
std::string LoadRunInputs();
