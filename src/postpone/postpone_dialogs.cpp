/*
 * Answers without asking: confirmation is refused and path stays untouched.
 */
#include "postpone/postpone_dialogs.h"

bool ConfirmPostpone(std::string&) { return false; }

std::string AskPostponeNumber() { return "POSTPONE.000"; }
