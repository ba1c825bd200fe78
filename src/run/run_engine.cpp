#include "run/run_engine.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "config/rules_setup.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/message_screen.h"
#include "core/extensions.h"
#include "engine/shoe.h"
#include "engine/simulation.h"
#include "engine/statistics.h"
#include "platform/clock.h"
#include "platform/end_request.h"
#include "platform/files.h"
#include "platform/process.h"
#include "postpone/resume.h"
#include "report/report_file.h"
#include "report/results.h"
#include "results/results_twin.h"
#include "run/postpone_request.h"
#include "shard/shard_mode.h"
#include "ui/results_screen.h"
#include "ui/running_screen.h"

namespace {
bool IsResume() { return ParamCount() >= 4; }
// The run was ended early, with the report of what was played: by the user from the running
// screen (ESC, I, Y or Ctrl-C) or by SIGINT or SIGTERM.
bool endedEarly = false;
}  // namespace

void LoadSimulation() {
  sim.reportDir = WithTrailingSeparator(ParamStr(2));
  sim.postponeDir = WithTrailingSeparator(ParamStr(3));
  if (IsResume())
    ResumePostponed();
  else
    SetUpNewSimulation();
}

// Prepares the multipliers that turn a running count into a true count: times tcUnitFactor over
// the deck units left, or times tcCardFactor over the cards left. With V = 2 and W = 1 they are 2
// and 52, so a running count of 4 with 52 cards (2 units) left gives 4 either way. It divides by
// tcType, so it may be called only when that is above 0.
void ComputeCountFactors() {
  const Real V = sim.deckResolution, W = sim.tcType, M = sim.acMult, A = sim.aceAdjust;
  sim.unitsPerCard = Single(V / 52);
  sim.tcUnitFactor = Single(V / W);
  sim.tcCardFactor = Single(52 / W);
  sim.acUnitFactor = Single(M * Real(sim.tcUnitFactor));
  sim.acCardFactor = Single(M * Real(sim.tcCardFactor));
  sim.aceTermTc = Single(4 * A);
  sim.aceTermAc = Single(M * Real(sim.aceTermTc) / W);
}

void FinalizeStartCount(bool resumed) {
  if (resumed) return;  // the saved start count is already final
  // The value 99 asks for a computed start count: minus the sum of the count values of the whole
  // shoe, so that counting every card ends at 0. With 2 to 7 worth +1, tens and aces -1 and full
  // decks, one deck sums to 24 - 20 = 4, and six decks start at -24.
  if (sim.startCount == 99) {
    int sum = 0;
    for (int v = 2; v <= 11; ++v) sum = ShortInt(sum + sim.countValues[v] * sim.composition[v]);
    sim.startCount = ShortInt(-(ShortInt(sum * sim.decks)));
    return;
  }
  // A given start count is moved by the values of the cards missing from a normal deck, as if they
  // had already been seen. With one 5 worth +1 removed, diff is 1 * (4 - 3) = 1; an added card
  // moves it the other way.
  int diff = 0;
  for (int v = 2; v <= 9; ++v) diff = ShortInt(diff + sim.countValues[v] * (4 - sim.composition[v]));
  diff = ShortInt(diff + sim.countValues[10] * (16 - sim.composition[10]));
  diff = ShortInt(diff + sim.countValues[11] * (4 - sim.composition[11]));
  sim.startCount = ShortInt(sim.startCount + diff);
}

// Computes the true count before the first card is dealt, and the same count scaled by acMult. The
// deck resolution chooses between dividing by whole deck units (above 0) and by the exact number
// of cards (0).
void ComputeStartCounts() {
  const Real S = sim.startCount, N = sim.cardsInShoe, E = sim.acesInShoe;
  const Real V = sim.deckResolution, W = sim.tcType, A = sim.aceAdjust;
  Real tc;
  if (!sim.tcOn) {
    tc = S;
  } else if (sim.aceSideCount) {
    if (sim.deckResolution > 0) {
      const long U = DeckUnits(sim.cardsInShoe);
      // (4 / V) * U is the number of aces expected in U units: 24 for V = 2 and U = 12. When the
      // surplus of aces and the running count cancel out, the result is set to exactly 0, since
      // the divisions below could leave a tiny remainder.
      if (A * (E - (4 / V) * Real(U)) + S == 0)
        tc = 0;
      else if (U > 0)
        tc = V * (A * E + S) / W / Real(U) - Real(sim.aceTermTc) / W;
      else
        tc = Real(Integer(2 * int(sim.deckResolution) *
                          (int(sim.aceAdjust) * int(sim.acesInShoe) + int(sim.startCount))));
    } else {
      // The same test by cards: one card in 13 is expected to be an ace.
      if (A * (E - N / 13) + S == 0)
        tc = 0;
      else
        tc = (A * E + S) / N * Real(sim.tcCardFactor) - Real(sim.aceTermTc) / W;
    }
  } else if (sim.startCount == 0) {
    tc = 0;
  } else if (sim.deckResolution > 0) {
    // With S = 4, V = 2, W = 1 and U = 4 the true count is 4 * 2 / 4 = 2. The branch for U = 0
    // avoids dividing by zero.
    const long U = DeckUnits(sim.cardsInShoe);
    if (U > 0)
      tc = S * Real(sim.tcUnitFactor) / Real(U);
    else
      tc = Real(Integer(2 * int(sim.deckResolution) * int(sim.startCount)));
  } else {
    tc = S / N * Real(sim.tcCardFactor);
  }
  sim.startTc = Single(tc);
  // Uses startTc after its rounding to Single, so the two stored values agree with each other.
  sim.startAc = Single(Real(sim.acMult) * Real(sim.startTc));
}

void CheckStartCount(ShortInt startCount, ShortInt minObs, ShortInt maxObs) {
  // Both limits are allowed values.
  if (startCount >= minObs && startCount <= maxObs) return;
  StopWithMessage({{"\a The running count starts at " + std::to_string(startCount) + "."},
                   {{" It must be within minimum and maximum of observed counts.",
                     " Plese change your values of minimum or maximum observed counts.",
                     " You can make this changes in the Configuration\xB3Other Configuration dialog box"}},
                   "                 Press any key to continue"});
}

void CheckShoeSize(Word cardsInShoe) {
  if (cardsInShoe >= 2) return;
  StopWithMessage({{"\a  You must use a deck with at least 2 cards!"},
                   {{"  Please change the current state of the modified deck.",
                     "  You need to make the changes in the Configuration\xB3Rules dialog box"}},
                   "                    Press any key to continue"});
}

// Declared [[noreturn]], so it relies on StopWithMessage never coming back.
void ShowNoMemoryForCover() {
  StopWithMessage(
      {{"\a NOT ENOUGH MEMORY FOR COVER BETTING"},
       {{" If you get this message, try to close some windows under KVT before running",
         " the simulation."},
        {" If you get this message even after closing all windows, you should optimize",
         " the conventional memory of your computer. Chances are more than good that",
         " it should be enough to run MEMMAKER from the DOS prompt to optimize the",
         " conventional memory. Simply type \"MEMMAKER\" at the DOS propmt. Choose the",
         " \"Custom\" setup."},
        {" If you do not have enough conventional memory for running a simulation with",
         " cover betting even after optimizing it by MemMaker (which is highly unlikely),",
         " you have to remove one or more residual programs from the conventional memory."}},
       "                           Press any key "});
}

void ShowReportDirMissing() {
  ShowMessageScreen({{"\a         The report directory was not found!"},
                     {{"         Creating the report file in the current directory under",
                       "         the name 'REPORT.TMP'",
                       "         Please correct the report file directory setting."}},
                     "                     Press any key to continue"});
  // Unlike the stopping messages, this one returns after the key, so that CreateReportFile can go
  // on to its fallback.
  WaitForAnyKey();
}

namespace {

// The first free numbered report name, taken by creating the file only when no file has that
// name: an engine that runs beside another in the same report directory never takes its number.
// A name that cannot be created for another reason (or is taken by what is not a file, such as a
// broken link) is left to the report's own creation.
std::string ClaimNextReportName() {
  for (int tries = 0;; ++tries) {
    const std::string name = NextReportName();
    if (name == sim.reportDir + "ERROR.000") return name;
    std::FILE* f = std::fopen(ResolvePath(name).c_str(), "wbx");
    if (f != nullptr) {
      std::fclose(f);
      return name;
    }
    if (errno != EEXIST || tries >= 1000) return name;
  }
}

// The report's path for the front end, when the extension reportNameFile names a file for it:
// one line, replaced by a rename, so that a run beside others reads its own report's name.
void TellReportName() {
  const auto path = ExtensionValue("reportNameFile");
  if (!path || path->empty()) return;
  const std::string line = sim.reportPath + "\n";
  const std::string temporary = *path + ".new";
  if (WriteFileBytes(temporary, std::vector<std::uint8_t>(line.begin(), line.end())))
    RenameFile(temporary, *path);
}

}  // namespace

void CreateReportFile() {
  if (sim.workfileRounds >= RoundsPlayed())
    sim.reportPath = sim.reportDir + "workfile.000";
  else
    sim.reportPath = ClaimNextReportName();
  if (reportFile.Create(sim.reportPath)) return TellReportName();
  ShowReportDirMissing();
  sim.reportPath = "REPORT.TMP";
  if (reportFile.Create(sim.reportPath)) return TellReportName();
  StopWithMessage({{"\a The report file 'REPORT.TMP' cannot be created in the current directory."},
                   {{" No report was written."}},
                   "                     Press any key to continue"});
}

bool EndRunAtThisShoe() {
  if (DispatchKey() == KeyOutcome::kEndWithReport) {
    endedEarly = true;
    return true;
  }
  if (shardMode) return ShardEndsAtThisShoe();
  PollProgress();
  PollPostponeRequest();
  if (!EndRequested()) return false;
  endedEarly = true;
  return true;
}

void StartRoundLoop(bool resumed) {
  SetShoeEndCheck(EndRunAtThisShoe);
  // A shard takes the signals itself; a plain run ends at the next shoe with its report.
  endedEarly = false;
  if (!shardMode) {
    TakeEndSignals();
    StartPostponeRequests();
  }
  // A postponement at the first shoe, before the round loop has set it, saves this session.
  sim.session = sim.firstSession;
  if (sim.overIndex == 99 && sim.underIndex == -99) sim.overUnderOn = false;
  if (sim.tcType > 0) ComputeCountFactors();
  FinalizeStartCount(resumed);
  ComputeStartCounts();
  CheckStartCount(sim.startCount, sim.minObs, sim.maxObs);
  ShowRunningScreen();
  CheckShoeSize(sim.cardsInShoe);
  NewShoe();
  sim.startTime = GetTime();
  sim.startDate = GetDate();
  sim.roundsInShoe = 0;
}

void RunEngine() {
  ClrScr();
  WriteLn();
  WriteLn();
  if (!AllocateResultDist()) ShowNoMemoryForCover();
  ClearStatistics();
  LoadSimulation();
  StartShardRun();
  StartRoundLoop(IsResume());
  RunSimulation();
  if (shardMode) FinishShardRun();
  FinishProgress();
  IgnoreEndSignals();
  WriteRunReport();
  EndProgram(endedEarly ? EndStatusEndedEarly() : 0);
}

void WriteRunReport() {
  ShowCurrentResults();
  ConsoleFlush();  // the final results are on the screen while the report is written
  CreateReportFile();
  WriteReport();
  WriteResultsTwins();
  // Hardening: a resumed run's postponed file is deleted only now that its report is written.
  RetireResumedFile();
}
