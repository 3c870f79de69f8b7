// Reads arbitrary bytes as a MENU and as an ACCELERATORS resource, as LoadMenu and
// LoadAccelerators read a program's, and builds the menu as LoadMenu does. Whatever the bytes
// say, the readers answer within them: a menu or a table, or a reason; never a read past the
// end, no more items than the bytes could hold, and a menu whose every popup is its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "menu_model.h"
#include "menu_template.h"
#include "windows_constants.h"

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "menu_template_fuzz: %s\n", what);
    std::abort();
}

size_t count(const std::vector<w16::MenuTemplateItem> &items) {
    size_t n = items.size();
    for (const auto &i : items) n += count(i.items);
    return n;
}

void build(w16::MenuTable &t, uint16_t h, const std::vector<w16::MenuTemplateItem> &items) {
    for (const auto &item : items) {
        if (item.flags & MF_POPUP) {
            uint16_t popup = t.create(true);
            build(t, popup, item.items);
            if (!t.append(h, item.flags, popup, item.text)) fail("a new popup was refused");
        } else if (!t.append(h, item.flags, item.id, item.text)) {
            fail("an item was refused");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    std::string error;
    if (auto menu = w16::parseMenuTemplate(bytes, &error)) {
        // An item takes at least its flags and the NUL of its text.
        if (count(*menu) * 4 > size) fail("more menu items than the bytes hold");
        w16::MenuTable t;
        uint16_t bar = t.create(false);
        build(t, bar, *menu);
        if (static_cast<size_t>(t.count(bar)) != menu->size()) fail("the bar lost items");
        if (!t.destroy(bar)) fail("the bar could not be destroyed");
    } else if (error.empty()) {
        fail("a menu refused without a reason");
    }
    error.clear();
    if (auto table = w16::parseAccelerators(bytes, &error)) {
        if (table->size() * 8 > size) fail("more accelerators than the bytes hold");
    } else if (error.empty()) {
        fail("an accelerator table refused without a reason");
    }
    return 0;
}
