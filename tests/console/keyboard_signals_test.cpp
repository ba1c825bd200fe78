// The keyboard's start leaves alone a signal the program already takes: a shard takes SIGINT and
// SIGTERM before its console starts, and ends at its next shoe on them with its state.
#include <gtest/gtest.h>
#include <signal.h>

#include "console/keyboard.h"

namespace {

void Taken(int) {}

void (*HandlerOf(int sig))(int) {
  struct sigaction current {};
  sigaction(sig, nullptr, &current);
  return current.sa_handler;
}

}  // namespace

TEST(KeyboardSignals, ASignalTakenBeforeTheKeyboardStartsStaysTaken) {
  struct sigaction taken {}, savedTerm {}, savedInt {};
  taken.sa_handler = Taken;
  sigemptyset(&taken.sa_mask);
  ASSERT_EQ(sigaction(SIGTERM, &taken, &savedTerm), 0);
  ASSERT_EQ(sigaction(SIGINT, &taken, &savedInt), 0);
  KeyboardInit();
  const auto term = HandlerOf(SIGTERM), intr = HandlerOf(SIGINT);
  sigaction(SIGTERM, &savedTerm, nullptr);
  sigaction(SIGINT, &savedInt, nullptr);
  EXPECT_EQ(term, &Taken);
  EXPECT_EQ(intr, &Taken);
}
