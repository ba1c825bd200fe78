/*
 * Moves a run's inputs from a one-use file into a global string.
 */
#include "core/run_inputs.h"

#include "core/extensions.h"
#include "platform/files.h"

std::string runInputsText;

std::string LoadRunInputs() {
  const auto name = ExtensionValue("runInputs");
  if (!name) return "";
  const auto bytes = ReadFileBytes(*name);
  if (!bytes) return "the run's inputs file " + *name + " cannot be read";
  runInputsText.assign(bytes->begin(), bytes->end());
  // Reached only after a successful read.
  DeleteFile(*name);
  return "";
}
