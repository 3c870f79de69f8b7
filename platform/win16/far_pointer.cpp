#include "far_pointer.h"

#include <cstdio>
#include <vector>

#include "task.h"

namespace w16 {

namespace {
// Tokens look like a selector and an offset of 0, as a far pointer to the start of a block
// would: selector 0x7F00 upwards by 8, the low three bits 111b (a local descriptor, ring 3).
constexpr uint32_t kFirstSelector = 0x7F07;

std::vector<const void *> &lent() {
    static std::vector<const void *> v;
    return v;
}
}  // namespace

LentPointer::LentPointer(const void *p) {
    lent().push_back(p);
    token_ = static_cast<LONG>((kFirstSelector + 8 * (lent().size() - 1)) << 16);
}

LentPointer::~LentPointer() { lent().pop_back(); }

void *farPointer(LPARAM lParam) {
    auto v = static_cast<uint32_t>(lParam);
    uint32_t sel = v >> 16;
    if ((v & 0xFFFF) != 0 || sel < kFirstSelector || (sel - kFirstSelector) % 8) return nullptr;
    size_t i = (sel - kFirstSelector) / 8;
    return i < lent().size() ? const_cast<void *>(lent()[i]) : nullptr;
}

}  // namespace w16

LONG FAR PASCAL SendMessagePointer(HWND hWnd, UINT wMsg, WPARAM wParam, const void FAR *lParam) {
    if (!lParam) return SendMessage(hWnd, wMsg, wParam, 0L);
    // Only this task's windows can read this task's memory; another task's window gets NULL, and
    // the library says so.
    if (!w16::Task::get().procOf(hWnd)) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "SendMessage of message 0x%04X with a pointer to window 0x%04X of another "
                      "task: the pointer is not passed",
                      wMsg, hWnd);
        w16::Task::get().logFault(text);
        return SendMessage(hWnd, wMsg, wParam, 0L);
    }
    w16::LentPointer p(lParam);
    return SendMessage(hWnd, wMsg, wParam, p.token());
}

LONG FAR PASCAL SendDlgItemMessagePointer(HWND hDlg, int nIDDlgItem, UINT wMsg, WPARAM wParam,
                                          const void FAR *lParam) {
    HWND h = GetDlgItem(hDlg, nIDDlgItem);
    return h ? SendMessagePointer(h, wMsg, wParam, lParam) : 0;
}
