// Text helpers of the platform. Windows compares names (classes, atoms, modules, profile keys,
// clipboard formats) without regard to case, in ASCII: so do these, whatever the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

char upper(char c);
char lower(char c);
std::string upper(std::string_view s);
std::string lower(std::string_view s);

// Whether a and b are the same but for the case of ASCII letters.
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// a against b with ASCII letters in lower case, as the C library's strcasecmp orders them
// ('_' before 'a'): less than 0, 0 or more than 0.
int compareIgnoreCase(std::string_view a, std::string_view b);

// The backslash escape that C, JSON and the session's log all write for a byte: \\, \n, \r,
// \t, and \" when quotes are escaped; nullptr for any other byte, which each format writes in
// its own way.
const char *backslashEscape(unsigned char c, bool quotes);

// A 16-bit handle or number as it is written in logs and reports: "0x01A6".
std::string hex4(uint16_t v);

}  // namespace common
