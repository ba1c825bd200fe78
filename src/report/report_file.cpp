#include "report/report_file.h"

#include "run/sim_state.h"

TextFileWriter reportFile;

std::string NextReportName() { return sim.reportDir + sim.reportName + ".001"; }

void WriteReport() { reportFile.Close(); }
