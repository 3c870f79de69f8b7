/*
 * Folds case by plain ASCII arithmetic, one byte at a time, and builds the string forms and the
 * comparisons on that; bytes above 7Fh pass through unchanged.
 */
#include "text_helpers.h"

#include <cstdio>

namespace common {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char &c : out) c = upper(c);
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char &c : out) c = lower(c);
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

int compareIgnoreCase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so that a byte such as E9h sorts after the letters even where char
        // is signed.
        auto x = static_cast<unsigned char>(lower(a[i])),
             y = static_cast<unsigned char>(lower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // With the common part equal, the shorter one comes first: "AB" against "abc" gives -1.
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

const char *backslashEscape(unsigned char c, bool quotes) {
    switch (c) {
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '"':
            return quotes ? "\\\"" : nullptr;
    }
    return nullptr;
}

std::string hex4(uint16_t v) {
    // "0x", four digits and the closing zero take 7 bytes; a 16-bit value needs no more.
    char b[8];
    std::snprintf(b, sizeof b, "0x%04X", v);
    return b;
}

}  // namespace common
