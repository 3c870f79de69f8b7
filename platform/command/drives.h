// The interpreter's drives and DOS names are DOS's view of host directories (platform/dosfs),
// the same the session and the Windows programs have.
#pragma once

#include "dos_names.h"
#include "drive_table.h"
#include "host_words.h"

namespace command {
using namespace dosfs;
}  // namespace command
