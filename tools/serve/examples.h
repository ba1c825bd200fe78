// The inputs the page offers: the bundled settings, tables and counting systems of the installed
// examples, and the tables kept in the reports directory.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

// {"settings": [{"name", "title"}], "tables": [{"name", "source"}], "counts": [{"name",
// "systems": [...]}], "ini": [...], "defaults": the settings text every field left out takes}.
nlohmann::ordered_json ListExamples(const std::string& examplesDir, const std::string& reportsDir);

// The text of the input file name (of the examples, else a tables file of the reports
// directory); ok is false when the name is not plain or there is no such file.
std::string ExampleText(const std::string& examplesDir, const std::string& reportsDir, const std::string& name,
                        bool& ok);
