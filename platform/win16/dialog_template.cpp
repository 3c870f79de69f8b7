/*
 * Turns the bytes of a compiled dialog template into a DialogTemplate, or into a message saying
 * what stopped it. parseTemplate walks the header and then the items through one TemplateReader,
 * whose position moves with every read, so the calls must follow the order of the fields. A read
 * that meets the end of the bytes returns false and leaves its message in the reader, which
 * parseTemplate hands on. No partly read template is returned.
 */
#include "dialog_template.h"

#include <algorithm>

namespace w16 {

namespace {

class TemplateReader {
  public:
    explicit TemplateReader(std::span<const uint8_t> bytes) : b_(bytes) {}

    // Reads a little-endian WORD: the bytes 0x34 0x12 give 0x1234. pos_ never passes b_.size(), so
    // the subtraction cannot wrap; what names the field for the message.
    bool word(uint16_t &v, const std::string &what) {
        if (b_.size() - pos_ < 2) return cutShort(what);
        v = static_cast<uint16_t>(b_[pos_] | b_[pos_ + 1] << 8);
        pos_ += 2;
        return true;
    }
    bool word(int16_t &v, const std::string &what) {
        uint16_t u = 0;
        if (!word(u, what)) return false;
        v = static_cast<int16_t>(u);
        return true;
    }
    bool dword(uint32_t &v, const std::string &what) {
        uint16_t lo = 0, hi = 0;
        if (!word(lo, what) || !word(hi, what)) return false;
        v = static_cast<uint32_t>(lo) | static_cast<uint32_t>(hi) << 16;
        return true;
    }
    // A NUL-terminated UTF-16 string; a code point below 256 is that byte, any other '?'.
    bool string(std::string &s, const std::string &what) {
        s.clear();
        for (uint16_t ch = 0;;) {
            if (!word(ch, what)) return false;
            if (ch == 0) return true;
            s += ch < 256 ? static_cast<char>(ch) : '?';
        }
    }
    // 0xFFFF marks an ordinal and a lone zero word leaves v empty. Anything else is already the
    // name's first character, so the position goes back two bytes for string to read it again.
    bool nameOrOrdinal(NameOrOrdinal &v, const std::string &what) {
        uint16_t first = 0;
        if (!word(first, what)) return false;
        if (first == 0xFFFF) {
            v.isOrdinal = true;
            return word(v.ordinal, what);
        }
        if (first == 0) return true;
        pos_ -= 2;
        return string(v.name, what);
    }
    bool skip(size_t n, const std::string &what) {
        if (b_.size() - pos_ < n) return cutShort(what);
        pos_ += n;
        return true;
    }
    // Rounds the position up to a multiple of four from the template's start: 21 becomes 24, 24
    // stays. It is capped at the size, so missing padding is no error by itself.
    void alignDword() { pos_ = std::min(b_.size(), (pos_ + 3) & ~size_t{3}); }
    const std::string &error() const { return error_; }

  private:
    bool cutShort(const std::string &what) {
        error_ = "the template ends at byte " + std::to_string(b_.size()) + ", inside " + what;
        return false;
    }

    std::span<const uint8_t> b_;
    size_t pos_ = 0;
    std::string error_;
};

std::string atomClass(uint16_t atom) {
    switch (atom) {
        case 0x80:
            return "BUTTON";
        case 0x81:
            return "EDIT";
        case 0x82:
            return "STATIC";
        case 0x83:
            return "LISTBOX";
        case 0x84:
            return "SCROLLBAR";
        case 0x85:
            return "COMBOBOX";
    }
    // An atom outside the six gets a "#n" name: 0x86 gives "#134".
    return "#" + std::to_string(atom);
}

}  // namespace

std::optional<DialogTemplate> parseTemplate(std::span<const uint8_t> bytes, std::string *error) {
    TemplateReader r(bytes);
    DialogTemplate t;
    uint16_t count = 0;
    if (bytes.size() >= 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF &&
        bytes[3] == 0xFF) {
        *error = "it is an extended (DIALOGEX) template, which this dialog manager does not read";
        return std::nullopt;
    }
    // The && chain stops at the first failed read, so the reader's message names the field where
    // the bytes ran out.
    bool ok = r.dword(t.style, "the dialog's style") && r.dword(t.exStyle, "the dialog's style") &&
              r.word(count, "the item count") && r.word(t.x, "the dialog's position") &&
              r.word(t.y, "the dialog's position") && r.word(t.cx, "the dialog's size") &&
              r.word(t.cy, "the dialog's size") && r.nameOrOrdinal(t.menu, "the menu name") &&
              r.nameOrOrdinal(t.className, "the class name") && r.string(t.caption, "the caption");
    // Without this style bit the bytes hold no font fields, and reading them would eat into the
    // first item.
    if (ok && (t.style & kDsSetFont))
        ok = r.word(t.pointSize, "the font") && r.string(t.face, "the font's face name");
    for (uint16_t i = 0; ok && i < count; ++i) {
        std::string what = "item " + std::to_string(i + 1) + " of " + std::to_string(count);
        DialogItem item;
        NameOrOrdinal cls;
        uint16_t extra = 0;
        r.alignDword();
        ok = r.dword(item.style, what) && r.dword(item.exStyle, what) && r.word(item.x, what) &&
             r.word(item.y, what) && r.word(item.cx, what) && r.word(item.cy, what) &&
             r.word(item.id, what) && r.nameOrOrdinal(cls, what) &&
             r.nameOrOrdinal(item.title, what) && r.word(extra, what) && r.skip(extra, what);
        if (!ok) break;
        if (cls.empty()) {
            *error = what + " names no window class";
            return std::nullopt;
        }
        item.className = cls.isOrdinal ? atomClass(cls.ordinal) : cls.name;
        t.items.push_back(std::move(item));
    }
    if (!ok) {
        *error = r.error();
        return std::nullopt;
    }
    return t;
}


}  // namespace w16
