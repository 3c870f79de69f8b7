// The session's socket, which its clients connect to: the file of this name in the session's
// directory.
#pragma once

#include <string>
#include <string_view>

namespace wire {

inline constexpr std::string_view kSocketFile = "socket";

inline std::string socketPath(const std::string &dir) {
    return dir + "/" + std::string(kSocketFile);
}

}  // namespace wire
