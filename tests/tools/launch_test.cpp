// SpawnProcess starts a program with the default handling of every signal: what the calling
// thread blocks or the process ignores (a watch thread's mask, a front end that ignores SIGPIPE)
// does not reach the program, which the user's SIGINT and SIGTERM can then always end.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "simulate/launch.h"

namespace {

// Waits up to ten seconds for the process; the signal that ended it, 0 when it exited, -1 when it
// was still running (it is then killed).
int SignalThatEnded(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    int raw = 0;
    if (::waitpid(pid, &raw, WNOHANG) == pid) return WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  return -1;
}

}  // namespace

TEST(SpawnProcess, TheChildCanBeEndedByWhatTheParentBlocksOrIgnores) {
  struct Case {
    int signal;
    bool ignored;  // ignored by the process rather than blocked by the thread
  };
  const Case cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGTERM, true}, {SIGINT, true}, {SIGPIPE, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignored ? " ignored" : " blocked"));
    sigset_t blocked, saved;
    sigemptyset(&blocked);
    sigaddset(&blocked, c.signal);
    struct sigaction ignore {}, savedAction {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (c.ignored) ASSERT_EQ(::sigaction(c.signal, &ignore, &savedAction), 0);
    else ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &saved), 0);
    std::string error;
    const pid_t pid = SpawnProcess("/bin/sleep", {"30"}, SpawnOptions{}, error);
    if (c.ignored) ::sigaction(c.signal, &savedAction, nullptr);
    else pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    ASSERT_GT(pid, 0) << error;
    // Sent once the child has had time to reach the program: the exec keeps a mask and ignored
    // signals, so a child that inherited them would sleep on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(pid, c.signal);
    EXPECT_EQ(SignalThatEnded(pid), c.signal);
  }
}

// A program started with the end signals held (a shard) is not ended by SIGINT or SIGTERM before it
// lets them in; any other signal ends it as before.
TEST(SpawnProcess, HeldEndSignalsWaitForTheProgram) {
  SpawnOptions how;
  how.endSignalsHeld = true;
  std::string error;
  const pid_t pid = SpawnProcess("/bin/sleep", {"30"}, how, error);
  ASSERT_GT(pid, 0) << error;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::kill(pid, SIGTERM);
  ::kill(pid, SIGINT);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int raw = 0;
  EXPECT_EQ(::waitpid(pid, &raw, WNOHANG), 0) << "a held signal ended the program";
  ::kill(pid, SIGHUP);
  EXPECT_EQ(SignalThatEnded(pid), SIGHUP);
}
