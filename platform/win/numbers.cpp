/*
 * Reads unsigned numbers digit by digit and refuses signs, spaces and overflow; parseSize takes
 * off the unit and leaves the digits to parseNumber.
 */
#include "numbers.h"

namespace wincmd {

std::optional<uint64_t> parseNumber(std::string_view text, uint64_t max) {
    unsigned base = 10;
    // A bare "0x" stays decimal and fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    uint64_t n = 0;
    for (char c : text) {
        unsigned d;
        if (c >= '0' && c <= '9') {
            d = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            d = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            d = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        // Tests before multiplying, so n cannot wrap: with max 65535 and n 6553, a 5 passes and a
        // 6 is refused.
        if (n > (max - d) / base) return std::nullopt;
        n = n * base + d;
    }
    return n;
}

std::optional<uint64_t> parseSize(std::string_view text, uint64_t max) {
    uint64_t unit = 1;
    if (!text.empty()) {
        // K and M are no hex digits, so a suffix is never part of the number.
        char last = text.back();
        if (last == 'k' || last == 'K') unit = 1024;
        if (last == 'm' || last == 'M') unit = 1024 * 1024;
        if (unit != 1) text.remove_suffix(1);
    }
    auto n = parseNumber(text, max);
    // Dividing max avoids an overflow in the product; 64K gives 65536.
    if (!n || *n > max / unit) return std::nullopt;
    return *n * unit;
}

}  // namespace wincmd
