// The digest file beside a postponed-simulation file: "POSTPONE.nnn.sum" holds a text line with the
// 64-bit FNV-1a digest of the postponed file followed by its marker file, and the postponed file's
// length, so that a resume notices damage that leaves every field within its range (or a marker
// rewritten to another build's value), and further lines with the state the postponed file has no
// room for (the counter's hands by post-deal count; the parts of results between half-stake
// steps). The postponed file and its marker keep their layouts.
//
// A digest line of the earlier form, "FNV1A64 <hex> <length>", covers the postponed file alone; it
// is still accepted, the marker then being checked against the build only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The digest file's path for a postponed-file path.
std::string DigestPathOf(const std::string& postponedPath);

// 64-bit FNV-1a over the bytes.
std::uint64_t Fnv1a64(const std::vector<std::uint8_t>& bytes);

// The digest file's first line for these postponed-file and marker bytes:
// "FNV1A64+START <16 hex digits of the digest of both> <length of the postponed file>" and LF.
std::string DigestText(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& marker);

// The second line: "HANDSBYPOSTDEAL" and handsByPostDeal[-90..90], blank-separated, and LF.
std::string HandsByPostDealLine();
// Takes handsByPostDeal from the digest file's text; false (nothing changed) when the text has no such
// line or a value is not a whole number from 0 to 9 x postDealFreq at its count.
bool ReadHandsByPostDeal(const std::string& digestText);

// The third line: "RESULTFRACTIONS", resultFractionSum[-90..90] and resultFractionSquareSum[-90..90],
// blank-separated, and LF.
std::string ResultFractionsLine();
// Takes both tables from the digest file's third line; a text without a third line sets them to
// 0. False (nothing changed) when the line is there but malformed.
bool ReadResultFractions(const std::string& digestText);

// The fourth line, written only when the state saved comes from a resume without a digest (at
// any earlier resume of the simulation): "UNVERIFIED" and LF. Its results stay marked unverified.
std::string UnverifiedLine();
bool DigestSaysUnverified(const std::string& digestText);

// Whether the digest file's first line is of the form that covers the marker too.
bool DigestCoversMarker(const std::string& digestText);

// kMatchesFileOnly: a digest line of the earlier form, which covers the postponed file alone.
enum class DigestCheck { kAbsent, kMatches, kMatchesFileOnly, kDiffers, kUnreadable };

// Compares the postponed-file bytes and the marker-file bytes (empty when there is no marker file)
// with the digest file's first line (nothing when there is no digest file). A first line that is
// not a digest line is kUnreadable.
DigestCheck CheckDigest(const std::optional<std::string>& digestText, const std::vector<std::uint8_t>& bytes,
                        const std::vector<std::uint8_t>& marker);
