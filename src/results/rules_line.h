// The game of a results twin in a counter's plain words, on one line:
// "6 decks, H17, DAS, late surrender, 3:2, 75 % penetration; Hi-Lo; spread 1-12". The twin keeps
// it as "rulesLine"; simulate's summary and the HTML page print it.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

// The line from the twin's rules (and its bets, for the spread). Rules it lacks are left out.
std::string RulesLineOfTwin(const nlohmann::ordered_json& twin);

// A counting system's name as counters write it: HILO is Hi-Lo, BASIC basic strategy; a name
// not known here is kept as it is.
std::string CountingSystemWords(const std::string& systemName);
