// The two build switches: cover betting and rounding of the true count.
#pragma once

#ifndef SIM_COVER_BETTING
#define SIM_COVER_BETTING 0
#endif
#ifndef SIM_ROUND_TC
#define SIM_ROUND_TC 0
#endif

inline constexpr bool kCoverBetting = SIM_COVER_BETTING != 0;
inline constexpr bool kRoundTrueCount = SIM_ROUND_TC != 0;

// The bet row: -1 lost, 0 pushed, 1 won in the cover builds; the single row 0 otherwise.
inline constexpr int kRowLo = kCoverBetting ? -1 : 0;
inline constexpr int kRowHi = kCoverBetting ? 1 : 0;

// Name of this program, for messages.
inline constexpr const char* kProgramName =
    kCoverBetting ? (kRoundTrueCount ? "simcovr" : "simcov") : (kRoundTrueCount ? "simstdr" : "simstd");
