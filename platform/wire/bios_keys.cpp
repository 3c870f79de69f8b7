/*
 * Turns a character or a key press into one 16-bit BIOS keystroke by table lookup. A character is
 * looked up in a table of keys. A press is tried in turn against the keys that type nothing, the
 * named keys, and letters with Ctrl or Alt, and what is left goes by the character it carries. The
 * order matters, since an earlier match hides the later ones. Nothing is kept between calls.
 */
#include "bios_keys.h"

#include "windows_constants.h"

namespace wire {

namespace {

// The scan code of the key that types each printable character, unshifted and shifted.
uint8_t scanOf(uint8_t ch) {
    // Each row is a scan code followed by its key's two characters. The literals are split after
    // the code because a hex escape takes in every hex digit after it: "\x021" would be one
    // escape, not 02h and "1".
    static constexpr const char *kRows[] = {
        "\x02" "1!", "\x03" "2@", "\x04" "3#", "\x05" "4$", "\x06" "5%", "\x07" "6^",
        "\x08" "7&", "\x09" "8*", "\x0A" "9(", "\x0B" "0)", "\x0C" "-_", "\x0D" "=+",
        "\x10" "qQ", "\x11" "wW", "\x12" "eE", "\x13" "rR", "\x14" "tT", "\x15" "yY",
        "\x16" "uU", "\x17" "iI", "\x18" "oO", "\x19" "pP", "\x1A" "[{", "\x1B" "]}",
        "\x1E" "aA", "\x1F" "sS", "\x20" "dD", "\x21" "fF", "\x22" "gG", "\x23" "hH",
        "\x24" "jJ", "\x25" "kK", "\x26" "lL", "\x27" ";:", "\x28" "'\"", "\x29" "`~",
        "\x2B" "\\|", "\x2C" "zZ", "\x2D" "xX", "\x2E" "cC", "\x2F" "vV", "\x30" "bB",
        "\x31" "nN", "\x32" "mM", "\x33" ",<", "\x34" ".>", "\x35" "/?", "\x39" "  "};
    for (const char *row : kRows)
        if (static_cast<uint8_t>(row[1]) == ch || static_cast<uint8_t>(row[2]) == ch)
            return static_cast<uint8_t>(row[0]);
    return 0;
}

bool held(const KeyPress &key, uint16_t vk) {
    for (auto m : key.modifiers)
        if (m == vk) return true;
    return false;
}

uint16_t make(uint8_t scan, uint8_t ch) {
    return static_cast<uint16_t>(scan << 8 | ch);
}

}  // namespace

uint16_t biosKeystrokeOf(uint8_t ch) {
    // These cases come before the control-character rule because 08h, 09h, 0Ah and 0Dh also lie
    // within 01h to 1Ah and would otherwise become Ctrl with H, I, J and M.
    switch (ch) {
        case '\r':
        case '\n': return kKeyEnter;
        case 0x08:
        case 0x7F: return kKeyBackspace;
        case '\t': return kKeyTab;
        case 0x1B: return kKeyEscape;
    }
    // A control character is its letter's key with Ctrl.
    if (ch >= 0x01 && ch <= 0x1A) return make(scanOf(static_cast<uint8_t>(ch + 'a' - 1)), ch);
    return make(scanOf(ch), ch);
}

std::optional<uint16_t> biosKeystroke(const KeyPress &key) {
    const bool shift = held(key, VK_SHIFT), ctrl = held(key, VK_CONTROL), alt = held(key, VK_MENU);
    // Keys that type no character: the normal code, and those with Shift, Ctrl and Alt.
    struct Extended {
        uint16_t vk;
        uint8_t normal, shifted, control, alternate;
    };
    static constexpr Extended kExtended[] = {
        {VK_UP, 0x48, 0x48, 0x8D, 0x98},     {VK_DOWN, 0x50, 0x50, 0x91, 0xA0},
        {VK_LEFT, 0x4B, 0x4B, 0x73, 0x9B},   {VK_RIGHT, 0x4D, 0x4D, 0x74, 0x9D},
        {VK_HOME, 0x47, 0x47, 0x77, 0x97},   {VK_END, 0x4F, 0x4F, 0x75, 0x9F},
        {VK_PRIOR, 0x49, 0x49, 0x84, 0x99},  {VK_NEXT, 0x51, 0x51, 0x76, 0xA1},
        {VK_INSERT, 0x52, 0x52, 0x92, 0xA2}, {VK_DELETE, 0x53, 0x53, 0x93, 0xA3},
        {VK_F4, 0x3E, 0x57, 0x61, 0x6B}};
    // Of several modifiers held, Alt wins over Ctrl and Ctrl over Shift. Up with Ctrl and Shift
    // gives 8D00h.
    for (const Extended &e : kExtended)
        if (e.vk == key.vk)
            return make(alt ? e.alternate : ctrl ? e.control : shift ? e.shifted : e.normal, 0);
    switch (key.vk) {
        case VK_RETURN: return alt ? make(0x1C, 0) : ctrl ? make(0x1C, 0x0A) : kKeyEnter;
        case VK_ESCAPE: return kKeyEscape;
        case VK_BACK: return alt ? make(0x0E, 0) : ctrl ? make(0x0E, 0x7F) : kKeyBackspace;
        case VK_TAB: return shift ? make(0x0F, 0) : kKeyTab;
        case VK_SPACE: return make(0x39, ' ');
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU: return std::nullopt;
    }
    // A letter or a digit by its virtual key: with Ctrl its control character, with Alt none.
    if (key.vk >= 'A' && key.vk <= 'Z' && (ctrl || alt)) {
        // Ctrl+C gives scan code 2Eh and 'C' - '@' = 3, so 2E03h, the same keystroke
        // biosKeystrokeOf(3) makes.
        const uint8_t scan = scanOf(static_cast<uint8_t>(key.vk - 'A' + 'a'));
        return make(scan, alt ? 0 : static_cast<uint8_t>(key.vk - '@'));
    }
    if (key.ch == 0) {
        if (alt && key.vk >= '0' && key.vk <= '9') return make(scanOf(static_cast<uint8_t>(key.vk)), 0);
        return std::nullopt;
    }
    // Shift needs no test here, as the character already shows it: 'A' gives 1E41h and 'a' 1E61h.
    return make(scanOf(key.ch), key.ch);
}

}  // namespace wire
