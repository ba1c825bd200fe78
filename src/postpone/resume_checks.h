// The range checks of a resumed state: every field that the engine indexes, divides by or loops over
// must hold a value that a run of this program can have written, so that a damaged or patched
// postponed file is refused instead of played.
#pragma once
#include <cstdint>
#include <string>

// After the sections have been read into the state: the first field out of its range, worded as
// "dealerSoftStand is 12; it must be 17 + dealerHitsSoft17 (17 or 18)", or empty when all are in range.
// booleanBytes/booleanCount are the raw bytes of the boolean section, each of which must be 0 or 1.
std::string FirstFieldOutOfRange(const std::uint8_t* booleanBytes, long booleanCount);
