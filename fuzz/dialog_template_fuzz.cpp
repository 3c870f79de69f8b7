// Reads arbitrary bytes as a dialog template, as DialogBox and CreateDialog read the program's
// RT_DIALOG resources. Whatever the bytes say, the reader answers within them: a template or a
// reason, never a read past the end, and no more items than the bytes could hold.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string error;
    auto tpl = w16::parseTemplate(std::span<const uint8_t>(data, size), &error);
    // An item takes at least 18 bytes (five words of placement and id, two DWORDs of style),
    // and a failure always says what failed.
    bool ok = tpl ? tpl->items.size() * 18 <= size : !error.empty();
    if (!ok) {
        std::fprintf(stderr, "dialog_template_fuzz: %s\n",
                     tpl ? "more items than the bytes hold" : "a failure without a reason");
        std::abort();
    }
    return 0;
}
