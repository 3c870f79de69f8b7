/*
 * Upper-cases ASCII letters only, leaving other bytes alone, and prints 16-bit values as
 * four-digit hex.
 */
#include "text.h"

#include <cstdio>

namespace session {

std::string upper(std::string s) {
    for (auto &ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    return s;
}

std::string hex4(uint16_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%04X", v);
    return b;
}

}  // namespace session
