// The running screen (banner) and the keys polled once per shoe: R, V, L, P and ESC, with the
// interrupt dialogs. A view stays on the screen while the simulation runs on behind it.
#include "ui/running_screen.h"

#include "console/console.h"
#include "console/keyboard.h"
#include "core/extensions.h"
#include "core/sim_state.h"
#include "platform/end_request.h"
#include "platform/process.h"
#include "ui/postpone_dialogs.h"
#include "ui/results_screen.h"
#include "ui/views.h"

namespace {

int UpCase(int key) { return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key; }

// Writes before, then the key between double quotes with the key in light red, then after, in the
// colour `around`.
void WriteKeyText(const char* before, const char* key, const char* after, Byte around) {
  TextColor(around);
  Write(before);
  Write("\"");
  TextColor(kLightRed);
  Write(key);
  TextColor(around);
  Write("\"");
  Write(after);
}

// One key line of the banner: 21 blanks, the quoted key and its text, in white.
void WriteBannerKeyLine(const char* key, const char* text) {
  WriteKeyText("                     ", key, text, kWhite);
  WriteLn();
}

// Reads keys until one of the two letters (either case) comes; at the end of the input the answer
// is onEnd. Returns the key as read.
int ReadAnswer(char first, char second, char onEnd) {
  for (;;) {
    int key = ReadKey();
    if (key == kEndOfInput) return onEnd;
    if (UpCase(key) == first || UpCase(key) == second) return key;
  }
}

bool AnyViewShown() { return sim.showResults || sim.showVariables || sim.showRules; }

void ClearKeyFlags() {
  sim.showResults = false;
  sim.showVariables = false;
  sim.showRules = false;
  sim.postponeRequested = false;
  sim.returnToMain = false;
}

// The key line under the results screen when it was called up with R.
void WriteResultsKeyLine() {
  GotoXY(1, 25);
  WriteKeyText("   Press ", "R", " to update the results, press ", kWhite);
  WriteKeyText("", "ESC", " to return to the main screen", kWhite);
}

// P on the banner: the postpone dialogs, then the save and the end of the program. When the user
// goes back, or the save fails, the simulation goes on.
void PostponeSimulation() {
  std::string path;
  if (ConfirmPostpone(path)) {
    if (SaveShowingProgress(path)) EndProgram(EndStatusWithoutReport(kExitPostponed));
    ShowRunningScreen();
  }
  sim.postponeRequested = false;
}

// ESC on the banner.
KeyOutcome InterruptSimulation() {
  int answer = UpCase(ConfirmInterrupt());
  if (answer == 'C') return KeyOutcome::kContinue;
  if (answer == 'Y') return KeyOutcome::kEndWithReport;
  EndProgram(EndStatusWithoutReport(kExitAbandoned));
}

}  // namespace

void ShowRunningScreen() {
  TextBackground(kBlue);
  ClrScr();
  WriteLn();
  WriteLn();
  TextColor(kYellow);
  WriteLn("          T A R V O L E N");
  WriteLn();
  WriteLn("                                  Version 3.1");
  WriteLn();
  WriteLn();
  WriteLn();
  TextColor(kLightGreen);
  WriteLn("                            A SIMULATION IS RUNNING");
  WriteLn();
  WriteLn();
  TextColor(kLightRed);
  WriteLn("              Press: ");
  WriteLn();
  WriteBannerKeyLine("R", " to display current results.");
  WriteLn();
  WriteBannerKeyLine("V", " to view the list of variables used.");
  WriteLn();
  WriteBannerKeyLine("L", " to view used rules and strategy.");
  WriteLn();
  WriteBannerKeyLine("P", " to postpone & save the simulation.");
  WriteLn();
  WriteBannerKeyLine("ESC", " to interrupt the simulation. ");
  TextColor(kWhite);
  WriteLn("                     (KVT asks you for confirmation)");
}

KeyOutcome DispatchKey() {
  if (!KeyPressedLately()) return KeyOutcome::kContinue;
  const int key = UpCase(ReadKey());
  switch (key) {
    case 'V':
      if (AnyViewShown()) return KeyOutcome::kContinue;
      sim.showVariables = true;
      break;
    case 'R':
      if (sim.showVariables || sim.showRules) return KeyOutcome::kContinue;
      sim.showResults = true;
      break;
    case 'L':
      if (AnyViewShown()) return KeyOutcome::kContinue;
      sim.showRules = true;
      break;
    case 'P':
      if (AnyViewShown()) return KeyOutcome::kContinue;
      sim.postponeRequested = true;
      break;
    case kEscape:
      if (AnyViewShown()) sim.returnToMain = true;
      break;
    case 3:  // Ctrl-C, a plain key in raw mode: the request a SIGINT makes
      RequestEnd();
      return KeyOutcome::kContinue;
    default:  // any other key, a cursor or function key, or the end of the input
      return KeyOutcome::kContinue;
  }

  ClrScr();
  if (sim.returnToMain) {
    ShowRunningScreen();
    ClearKeyFlags();
  } else if (sim.showResults) {
    ShowCurrentResults();
    WriteResultsKeyLine();
  } else if (sim.postponeRequested) {
    PostponeSimulation();
  } else if (sim.showRules) {
    ShowRules();
  } else if (sim.showVariables) {
    ShowVariables(sim.lateSurrender, sim.earlySurrenderVsTen, sim.earlySurrender, sim.overUnderOn);
  } else {
    return InterruptSimulation();
  }
  return KeyOutcome::kContinue;
}

char ConfirmInterrupt() {
  for (int row = 1; row <= 5; ++row) WriteLn();
  TextColor(kLightGreen);
  WriteLn("             Are you sure you want to interrupt the simulation?");
  WriteLn();
  WriteKeyText("             Press ", "I", " for interrupting, ", kWhite);
  WriteKeyText("", "C", " to continue", kWhite);
  WriteLn();
  // At the end of the input the simulation goes on.
  const int key = ReadAnswer('C', 'I', 'C');
  if (UpCase(key) == 'C') {
    ShowRunningScreen();
    return static_cast<char>(key);
  }
  return AskCreateReport();
}

char AskCreateReport() {
  WriteLn();
  WriteLn();
  WriteLn();
  TextColor(kLightGreen);
  WriteLn("             Do you want to create the report file?");
  WriteLn();
  WriteKeyText("             Press ", "Y", " for creating, ", kWhite);
  WriteKeyText("", "N", " for no creating", kWhite);
  // Once the user chose to interrupt, the end of the input creates the report.
  char answer = static_cast<char>(ReadAnswer('Y', 'N', 'Y'));
  if (UpCase(answer) == 'N') {
    ClrScr();
    for (int row = 1; row <= 5; ++row) WriteLn();
    TextColor(kLightGreen);
    WriteLn("      Are you sure you do NOT want to create the report file?");
    WriteLn();
    WriteKeyText("      If you choose ", "A", " you lose all simulation data.", kYellow);
    WriteLn();
    WriteLn();
    WriteLn();
    WriteLn();
    WriteKeyText("      Press ", "A", " to abandon simulation without creating the report file", kWhite);
    WriteLn();
    WriteKeyText("      Press ", "C", " to create the report file", kWhite);
    answer = UpCase(ReadAnswer('A', 'C', 'C')) == 'A' ? 'N' : 'Y';
  }
  ClrScr();
  return answer;
}
