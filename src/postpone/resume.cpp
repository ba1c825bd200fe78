#include "postpone/resume.h"

void ResumePostponed() {}
