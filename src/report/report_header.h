// The report's header: the banner, the start and finish times, the seed, the rules and conditions in
// force with the playing variables when asked for, and the betting units by count.
#pragma once
#include <string>

#include "core/sim_state.h"

void WriteReportHeader();
// The finish date and time the last header printed.
extern ClockDate reportFinishDate;
extern ClockTime reportFinishTime;
void WriteVariablesList();
void WriteBettingUnits();

// The blackjack payoff's sentence: "BLACKJACK PAYOFF IS 6:5".
std::string BlackjackPayoffText();
// True when the blackjack payoff is other than 3:2 (the rules then name it).
bool BlackjackPayoffNamed();
// The blackjack payoff in bets: 1.5 for 3:2, 1.2 for 6:5 (the extension blackjackPays).
long double BlackjackPayoffRatio();

// "MM-DD-YYYY at HH:MM:SS", the hour led by a blank when below 10.
std::string ReportDateTime(const ClockDate& date, const ClockTime& time);
// The seed the user gave, recovered from the generator's seed s = 2 x v - 2147483647.
long long UserSeed(LongInt randomSeed);
// Version text shown in the banner under the product name, as on the running screen.
inline constexpr const char* kReportVersionText = "Version 3.1";
