// The project's version, printed by every program's --version. The one place it is set.
#pragma once

constexpr const char* kProjectVersion = "1.1.0";
