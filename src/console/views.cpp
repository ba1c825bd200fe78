/*
 * Both views have empty bodies, so calling them changes nothing.
 */
#include "console/views.h"

void ShowVariables(bool, bool, bool, bool) {}

void ShowRules() {}
