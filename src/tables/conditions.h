// Conditions of the playing-tables language: boolean expressions over the logical variables of the
// ini file and the constants TRUE and FALSE, with NOT, AND, OR and parentheses.
#pragma once

// The truth value of the piece of the condensed text from first to last, or the program stops.
bool EvaluateCondition(int first, int last);
