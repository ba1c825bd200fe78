#include "postpone/postpone_file.h"

bool SavePostponed(const std::string&) { return false; }
