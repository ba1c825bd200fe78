// The variables view and the rules view.
#pragma once

void ShowVariables(bool lateSurrender, bool earlySurrenderVsTen, bool earlySurrender, bool overUnderOn);
void ShowRules();
