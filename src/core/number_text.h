// The strict number texts of the inputs: the settings record's fields and the extensions.
#pragma once
#include <optional>
#include <string_view>

#include "core/types.h"

// Integer text: leading blanks, an optional sign and decimal digits, nothing after them, within
// 32 bits. Anything else, the empty text included, is malformed and gives nothing.
std::optional<LongInt> ParseIntegerText(std::string_view text);
// Real text: leading blanks, an optional sign, digits with an optional decimal point and fraction
// (at least one digit), an optional exponent, nothing after it, within the range of a single.
std::optional<Single> ParseRealText(std::string_view text);
