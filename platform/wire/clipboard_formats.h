// The names of the clipboard formats that Windows predefines.
#pragma once

#include <cstdint>

namespace wire {

// "CF_TEXT" for CF_TEXT and so on; nullptr for a format Windows does not predefine.
const char *standardFormatName(uint16_t format);

}  // namespace wire
