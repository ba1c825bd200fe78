// Reading the compiled strategy tables into the engine's decision tables and taking the predefined
// index variables out of the playing-variable list.
#pragma once
#include "core/types.h"

// Defaults of the pair indexes taken from the tables, used where SU8810, SU7710 or H7710 is 99.
extern ShortInt su8810Default, su7710Default, h7710Default;

void LoadStrategyTables();
void TakeIndexVariables();
