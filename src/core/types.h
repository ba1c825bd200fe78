// Integer and real widths of the engine's state and files.
#pragma once
#include <cstdint>

using Byte = std::uint8_t;
using ShortInt = std::int8_t;
using Integer = std::int16_t;
using Word = std::uint16_t;
using LongInt = std::int32_t;
using Single = float;
using Real = long double;  // 80-bit extended on x86-64
// Statistics counters never wrap: they are kept in 64 bits.
using Counter = std::int64_t;
