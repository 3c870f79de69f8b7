/*
 * Turns the bytes of compiled menus and accelerator tables into item trees and lists.
 * parseMenuTemplate reads the header through a Reader and passes that same Reader to readLevel,
 * which calls itself for each popup, so the read position carries on from level to level. The
 * first failure leaves its message in the Reader and ends the whole parse with no partial result.
 * parseAccelerators needs no Reader, as its entries have a fixed size.
 */
#include "menu_template.h"

#include "windows_constants.h"

namespace w16 {

namespace {
// Deeper than any menu a user can follow; a template deeper than this is taken for a broken one.
constexpr int kMaxDepth = 8;

class Reader {
  public:
    explicit Reader(std::span<const uint8_t> b) : b_(b) {}

    bool word(uint16_t &v, const char *what) {
        // pos_ never passes the end, so this subtraction cannot wrap. A failed read leaves pos_
        // and v as they were.
        if (b_.size() - pos_ < 2) {
            error = "the template ends at byte " + std::to_string(b_.size()) + ", inside " + what;
            return false;
        }
        v = static_cast<uint16_t>(b_[pos_] | b_[pos_ + 1] << 8);
        pos_ += 2;
        return true;
    }
    // A NUL-terminated UTF-16 text; a code point below 256 is that byte, any other '?'.
    bool text(std::string &s, const char *what) {
        for (uint16_t ch = 0;;) {
            if (!word(ch, what)) return false;
            if (ch == 0) return true;
            s += ch < 256 ? static_cast<char>(ch) : '?';
        }
    }
    bool skip(size_t n) {
        if (b_.size() - pos_ < n) {
            error = "the template's header says its items begin at byte " +
                    std::to_string(pos_ + n) + ", past its end at " + std::to_string(b_.size());
            return false;
        }
        pos_ += n;
        return true;
    }
    bool atEnd() const { return pos_ >= b_.size(); }
    size_t pos() const { return pos_; }

    std::string error;

  private:
    std::span<const uint8_t> b_;
    size_t pos_ = 0;
};

bool readLevel(Reader &r, std::vector<MenuTemplateItem> &out, int depth) {
    // The bar is depth 0, so eight popups may nest below it and a ninth is refused, which also
    // bounds the recursion.
    if (depth > kMaxDepth) {
        r.error = "popups nested more than " + std::to_string(kMaxDepth) + " deep, at byte " +
                  std::to_string(r.pos());
        return false;
    }
    for (;;) {
        MenuTemplateItem item;
        uint16_t flags = 0;
        if (!r.word(flags, "an item's flags")) return false;
        if (!(flags & MF_POPUP) && !r.word(item.id, "an item's id")) return false;
        if (!r.text(item.text, "an item's text")) return false;
        // The local flags keep MF_END for the test at the loop's end: on a popup it closes the
        // popup's own level, and only after its children have been read.
        item.flags = static_cast<uint16_t>(flags & ~MF_END);
        // A separator: no flags, no id, no text.
        if ((flags & ~MF_END) == 0 && item.id == 0 && item.text.empty())
            item.flags |= MF_SEPARATOR;
        if ((flags & MF_POPUP) && !readLevel(r, item.items, depth + 1)) return false;
        out.push_back(std::move(item));
        if (flags & MF_END) return true;
    }
}
}  // namespace

std::optional<std::vector<MenuTemplateItem>> parseMenuTemplate(std::span<const uint8_t> bytes,
                                                               std::string *error) {
    Reader r(bytes);
    uint16_t version = 0, offset = 0;
    std::vector<MenuTemplateItem> bar;
    auto fail = [&](const std::string &why) {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!r.word(version, "the header") || !r.word(offset, "the header")) return fail(r.error);
    if (version != 0)
        return fail("a menu template of version " + std::to_string(version) +
                    " (only version 0, MENU, is read)");
    if (!r.skip(offset)) return fail(r.error);
    // Without items there is no MF_END to stop at, so readLevel would report a truncated template.
    if (r.atEnd()) return bar;  // a menu with no items
    if (!readLevel(r, bar, 0)) return fail(r.error);
    return bar;
}

std::optional<std::vector<Accelerator>> parseAccelerators(std::span<const uint8_t> bytes,
                                                          std::string *error) {
    constexpr size_t kEntry = 8;
    constexpr uint16_t kLast = 0x80;
    std::vector<Accelerator> table;
    for (size_t at = 0;; at += kEntry) {
        // Each earlier pass made sure of its 8 bytes, so at never exceeds the size. With 12 bytes
        // and no last mark, entry 0 is read and entry 1 fails; empty input fails at entry 0.
        if (bytes.size() - at < kEntry) {
            if (error)
                *error = "the accelerator table ends at byte " + std::to_string(bytes.size()) +
                         " inside entry " + std::to_string(table.size()) +
                         (table.empty() ? "" : ", before an entry marked as the last");
            return std::nullopt;
        }
        auto word = [&](size_t i) {
            return static_cast<uint16_t>(bytes[at + i] | bytes[at + i + 1] << 8);
        };
        uint16_t flags = word(0);
        // The mask drops the end mark, so 0x81 is stored as 0x01.
        table.push_back({static_cast<uint8_t>(flags & 0x1F), word(2), word(4)});
        if (flags & kLast) return table;
    }
}

}  // namespace w16
