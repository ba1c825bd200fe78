/*
 * Draws nothing and reads no key: each question has a fixed answer.
 */
#include "console/running_screen.h"

void ShowRunningScreen() {}

KeyOutcome DispatchKey() { return KeyOutcome::kContinue; }

char ConfirmInterrupt() { return 'C'; }

char AskCreateReport() { return 'Y'; }
