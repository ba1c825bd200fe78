#include "config/strategy_intake.h"

void LoadStrategyTables() {}

void TakeIndexVariables() {}
