/*
 * Keeps one process-wide flag, set by the signal handler or by RequestEnd and polled through
 * EndRequested; nothing here clears it, so a request stands until the process ends.
 */
#include "platform/end_request.h"

#include <signal.h>

namespace {

// This type lets a handler write the flag while the interrupted code reads it.
volatile sig_atomic_t requested = 0;

void OnEndSignal(int) { requested = 1; }

void SetHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

void TakeEndSignals() { SetHandler(OnEndSignal); }
void IgnoreEndSignals() { SetHandler(SIG_IGN); }
void LetEndSignalsIn() {
  sigset_t ends;
  sigemptyset(&ends);
  sigaddset(&ends, SIGINT);
  sigaddset(&ends, SIGTERM);
  ::sigprocmask(SIG_UNBLOCK, &ends, nullptr);
}
void IgnorePostponeSignal() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGUSR1, &action, nullptr);
}
void RequestEnd() { requested = 1; }
bool EndRequested() { return requested != 0; }
