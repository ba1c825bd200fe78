// Resuming a postponed simulation.
#pragma once

void ResumePostponed();
