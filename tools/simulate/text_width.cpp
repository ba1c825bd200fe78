#include "text_width.h"

#include <cctype>
#include <vector>

namespace {

// Where a line too long for width breaks: the length of its first part, the separator kept.
std::size_t BreakPoint(const std::string& line, std::size_t width, std::size_t indent) {
  // A clause or a comma, unless it leaves a first part too short to read as one.
  const std::size_t least = indent + (width - indent) / 3;
  for (const char* separator : {"; ", ", "}) {
    const std::size_t at = line.rfind(separator, width - 1);
    if (at != std::string::npos && at + 1 > least) return at + 1;
  }
  const std::size_t space = line.rfind(' ', width);
  if (space != std::string::npos && space > indent) return space;
  return width;
}

bool IsSettingsLine(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  const std::size_t eq = line.find(" = ");
  if (start == std::string::npos || eq == std::string::npos || eq <= start) return false;
  for (std::size_t i = start; i < eq; ++i)
    if (!std::isalnum(static_cast<unsigned char>(line[i]))) return false;
  return true;
}

// Where the rest of a broken line starts: under the value of "label: value" (or of a settings
// line's "NAME = value"), otherwise four columns in from the line's start.
std::size_t ContinuationIndent(const std::string& line, bool settings, std::size_t width) {
  const std::size_t lead = line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' ');
  const std::size_t mark = settings ? line.find(" = ") : line.find(": ");
  if (mark != std::string::npos) {
    const std::size_t value = line.find_first_not_of(' ', mark + (settings ? 3 : 2));
    if (value != std::string::npos && value < width / 2) return value;
  }
  return lead + 4 < width / 2 ? lead + 4 : lead;
}

}  // namespace

std::string WithinWidth(const std::string& text, std::size_t width) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const bool settings = IsSettingsLine(line) && line.size() > width;
    const std::size_t indent = ContinuationIndent(line, settings, width);
    while (line.size() > width) {
      const std::size_t cut = BreakPoint(line, width, indent);
      out += line.substr(0, cut);
      out += '\n';
      std::size_t rest = cut;
      while (rest < line.size() && line[rest] == ' ') ++rest;
      line = std::string(indent, ' ') + line.substr(rest);
    }
    out += line + "\n";
    if (settings) out += "  (the lines above are one line in a settings text)\n";
  }
  return out;
}
