// Compiled table files: one signed byte per entry of an executed table definition, handed from the
// compiler to the strategy intake within one run.
#pragma once
#include <string>

// The one form of a table file's name used by the writer and by the intake, e.g. "HHT.$tb".
std::string TableFileName(const std::string& tableName);

// Writes the file of the table from the entries that lie from first to last in the condensed text,
// or the program stops.
void WriteTableFile(const std::string& tableName, int first, int last);

// Deletes the table files this run created that are still there (the strategy intake deletes them as
// it reads them): called when the program ends, so that a run stopped on an input error before the
// intake leaves none behind.
void RemoveCreatedTableFiles();
