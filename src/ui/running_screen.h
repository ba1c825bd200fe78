// The running screen, the keys polled once per shoe, and the interrupt dialogs.
#pragma once

enum class KeyOutcome { kContinue, kEndWithReport };

void ShowRunningScreen();
// Polls the keyboard (on a terminal at most every kKeyPollMs); a postponement or an end without a report ends the program.
KeyOutcome DispatchKey();
char ConfirmInterrupt();
char AskCreateReport();
