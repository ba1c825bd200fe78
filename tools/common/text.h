// Small text helpers of the tools: reading a text, trimming, upper case, lines, fixed-point numbers
// and right-aligned columns.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The text without spaces, tabs and carriage returns at either end.
std::string Trim(const std::string& text);
// The text in upper case (ASCII letters).
std::string Upper(std::string text);
// The lines of a text split at '\n', without the '\n'; no last empty line for a final '\n'.
std::vector<std::string> SplitLines(const std::string& text);
// Reads the whole file name, or standard input for "-"; false when it cannot be read.
bool ReadText(const std::string& name, std::string& text);
// x with the given number of decimals ("%.*f").
std::string Fixed(double x, int decimals);
// The text right-aligned in a column of width (longer texts are kept whole).
std::string Pad(std::string text, std::size_t width);
