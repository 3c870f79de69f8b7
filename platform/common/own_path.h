// The running executable's own path, as the kernel names it (/proc/self/exe).
#pragma once

#include <string>

namespace common {

// The full path of the running executable; "" when the kernel does not say. Read once, on the
// first call: a DOS program's start and its joining a session both need it.
const std::string &ownExecutablePath();

}  // namespace common
