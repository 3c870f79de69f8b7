/*
 * Holds the formatting helper, the quoting helper and the small tests on windows and menu items
 * that the reports call; none of them keeps state between calls.
 */
#include "report_words.h"

#include <cstdarg>
#include <cstdio>

#include "windows_constants.h"

namespace wincmd {

std::string format(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char buf[512];
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    // The first pass used up ap, so it is started again. The extra byte holds the terminating NUL:
    // a 600-character result is written into 601 bytes and then cut back to 600.
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    big.resize(static_cast<size_t>(n));
    return big;
}

std::string quoted(std::string_view s) {
    return "\"" + cEscape(s) + "\"";
}

bool isMessageBox(const wire::WindowSnap &w) {
    return w.facts.kind && *w.facts.kind == wire::WindowKind::MessageBox;
}

bool isDialog(const wire::WindowSnap &w) {
    return w.facts.kind && *w.facts.kind == wire::WindowKind::Dialog;
}

bool isSeparator(const wire::MenuItemInfo &m) {
    return (m.flags & MF_SEPARATOR) || (m.id == 0 && m.text.empty());
}

}  // namespace wincmd
