// Small text helpers of the session.
#pragma once

#include <cstdint>
#include <string>

namespace session {

std::string upper(std::string s);
std::string hex4(uint16_t v);  // "0x1234"

}  // namespace session
