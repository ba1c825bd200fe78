// The report file: its name, creation and the whole report.
#pragma once
#include <string>

#include "platform/files.h"

// The open report file, from its creation until the last section closes it.
extern TextFileWriter reportFile;

// The full path of the first free numbered report file.
std::string NextReportName();
// Writes every section of the report into reportFile and closes it.
void WriteReport();
