// Keys as a DOS machine's keyboard buffer holds them: the BIOS keystroke, its scan code in the
// high byte and its character in the low byte (0 for a key that types none: the arrows, Delete,
// the function keys), as INT 16h gives them, on the US layout.
#pragma once

#include <cstdint>
#include <optional>

#include "key_names.h"

namespace wire {

// The keystroke a key press makes; nullopt for a key that makes none (a bare modifier, or one
// the BIOS has no code for).
std::optional<uint16_t> biosKeystroke(const KeyPress &key);

// The keystroke that types the character `ch`: its key's scan code (0 for a character no key
// has) and the character. Line feed and carriage return are Enter, 08h and 7Fh Backspace.
uint16_t biosKeystrokeOf(uint8_t ch);

// Names of the keystrokes that type no character, for the prompt's line editing.
inline constexpr uint16_t kKeyUp = 0x4800, kKeyDown = 0x5000, kKeyLeft = 0x4B00,
                          kKeyRight = 0x4D00, kKeyHome = 0x4700, kKeyEnd = 0x4F00,
                          kKeyDelete = 0x5300, kKeyInsert = 0x5200, kKeyPageUp = 0x4900,
                          kKeyPageDown = 0x5100;
inline constexpr uint16_t kKeyEnter = 0x1C0D, kKeyEscape = 0x011B, kKeyBackspace = 0x0E08,
                          kKeyTab = 0x0F09, kKeyCtrlC = 0x2E03;

}  // namespace wire
