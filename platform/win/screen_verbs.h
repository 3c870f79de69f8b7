// The verbs of `win` that show the session's screen: `shot` writes it as a PNG file.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace wincmd {

// What a screen verb was given wrong (exit code 2, with the verb's usage) or what failed
// (exit code 1).
struct ScreenUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct ScreenFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr char kShotUsage[] = "win shot [--dir DIR] [--window WINDOW] FILE.png";

// win shot [--window WINDOW] FILE.png: the screen, or one window (a title or a handle).
int shotCommand(const std::vector<std::string> &args, const std::string &dir);

}  // namespace wincmd
