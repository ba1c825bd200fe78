#include "tables/ini_file.h"

#include "console/console.h"
#include "console/keyboard.h"
#include "platform/process.h"
#include "tables/playing_variables.h"

void CheckCommandLine() {
  if (ParamCount() >= 3 && ParamStr(1) == "KVT_SC.INI") return;
  TextBackground(kBlue);
  TextColor(kWhite);
  WriteLn("\a Tarvolen");
  WriteLn();
  WriteLn(" To run KVT, type \"KVT\" at the DOS prompt");
  WriteLn();
  Write("      Press any key to continue");
  PressAnyKeyAndStop();
}

void InitPlayingTables() {
  NormVideo();
  TextBackground(kBlue);
  TextColor(kWhite);
  CheckCommandLine();
  if (ParamCount() >= 4) return;
  SetPredefinedPlayingVariables();
}

bool ReadIniFile(const std::string&) { return true; }

void PressAnyKeyAndStop() {
  WaitForAnyKey();
  EndProgram(1);
}
