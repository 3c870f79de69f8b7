// The numbers the `win` command reads from its arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace wincmd {

// A decimal number, or a hexadecimal one written 0x... (handles, results). nullopt when the
// text is empty, holds anything else or does not fit below max.
std::optional<uint64_t> parseNumber(std::string_view text, uint64_t max = UINT64_MAX);

// A size in bytes: a number as above with an optional K or M suffix (any case, 1024-based).
std::optional<uint64_t> parseSize(std::string_view text, uint64_t max = UINT64_MAX);

}  // namespace wincmd
