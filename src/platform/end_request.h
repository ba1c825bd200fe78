// A request to end a run at its next shoe with the report of what was played: SIGINT or SIGTERM
// (a Ctrl-C of a terminal in its usual mode, a batch system's time limit, the end of the parent),
// or the Ctrl-C key of a keyboard in raw mode.
#pragma once

// Takes SIGINT and SIGTERM as a request from now on; any number of them is the one request.
void TakeEndSignals();
// Unblocks SIGINT and SIGTERM, which the front end blocks when it starts a shard so that a stop
// sent before the shard takes them waits: one sent meanwhile then acts as if it came now.
void LetEndSignalsIn();
// Ignores SIGINT and SIGTERM from now on: the report being written is written whole.
void IgnoreEndSignals();
// Notes the request; async-signal-safe.
void RequestEnd();
bool EndRequested();
// Ignores SIGUSR1: the front end takes it as a request to postpone the run and asks the engine by a
// file; the engine of a plain run shares the front end's process group, so a SIGUSR1 sent to the
// group must not end it.
void IgnorePostponeSignal();
