/*
 * Stateless helpers that read a whole text, cut it into lines, and trim or format strings for the
 * tools' output.
 */
#include "common/text.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  // A blank text must leave here: substr with npos as its start would throw.
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::string Upper(std::string text) {
  // toupper is undefined for negative char values, hence the cast.
  for (char& ch : text) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    // Steps past the '\n': "a\n" ends the loop with one line, while "a\n\nb" gives "a", "", "b".
    pos = end + 1;
  }
  return lines;
}

bool ReadText(const std::string& name, std::string& text) {
  if (name == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  // An empty file sets failbit on all, not badbit on in, so it still reads as an empty text.
  all << in.rdbuf();
  text = all.str();
  return !in.bad();
}

std::string Fixed(double x, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  return buf;
}

std::string Pad(std::string text, std::size_t width) {
  // The test keeps the unsigned subtraction from wrapping.
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}
