// The files the server reads: only plain names inside the directories it was given (the reports
// directory, the installed examples, the page), whatever a name holds, and Chart.js from the
// system's installed copy.
#pragma once
#include <string>

// Whether name is a plain file name: letters, digits, '.', '_' and '-', not starting with '.',
// no "..", at most 200 characters. Anything else (a '/', an absolute path, a traversal) is refused.
bool IsPlainName(const std::string& name);

// The path of the regular file name inside root, resolved: empty when the name is not plain, the
// file is missing, or it resolves (through a symbolic link) outside root.
std::string ResolveInside(const std::string& root, const std::string& name);

// Whether path resolves to a file inside root (both resolved).
bool IsInside(const std::string& root, const std::string& path);

// The installed Chart.js (Debian's libjs-chart.js), or an empty text when it is not installed.
std::string FindChartJs();

// The Content-Type of a file served by its extension.
std::string ContentTypeOf(const std::string& name);
