/*
 * Turns input text into numbers, giving nothing unless the whole text fits the form. The integer
 * parser builds its value digit by digit, while the real parser only checks the form and leaves
 * the conversion to strtold.
 */
#include "core/number_text.h"

#include <cfloat>
#include <cstdlib>
#include <string>

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

std::size_t SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

}  // namespace

std::optional<LongInt> ParseIntegerText(std::string_view text) {
  std::size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Tested at each digit, so that no length of text can overflow the sum. 2147483648 itself
    // passes here because it is valid after a minus; the test after the loop refuses it without
    // one.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return LongInt(value);
}

std::optional<Single> ParseRealText(std::string_view text) {
  std::size_t i = SkipBlanks(text);
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass and a lone point does
  // not.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  const std::string number(text.substr(start));
  const Real value = std::strtold(number.c_str(), nullptr);
  // Refuses what a single cannot hold, such as 1e39, before the narrowing.
  if (!(value <= Real(FLT_MAX) && value >= -Real(FLT_MAX))) return std::nullopt;
  return Single(value);
}
