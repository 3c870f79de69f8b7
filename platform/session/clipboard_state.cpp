/*
 * Keeps the clipboard as a map from format to heap block, beside a list of the same formats in the
 * order they came; a put or an empty changes both, so they stay in step. A task opens it, and its
 * close hands back whether data changed and forgets the opener. Neither a put nor an empty asks
 * who is calling: the session checks isOpener before it calls them.
 */
#include "clipboard_state.h"

#include <cstring>

#include "clipboard_formats.h"
#include "text_helpers.h"
#include "windows_constants.h"

namespace session {

bool ClipboardState::open(uint32_t task, uint16_t hwnd) {
    if (openerTask_) return false;
    openerTask_ = task;
    openerHwnd_ = hwnd;
    return true;
}


bool ClipboardState::close(uint32_t task, bool *changed) {
    if (!isOpener(task)) return false;
    *changed = changed_;
    // Clears changed_ as well, so the flag has to be copied out first.
    forgetOpener();
    return true;
}

void ClipboardState::forgetOpener() {
    openerTask_ = 0;
    openerHwnd_ = 0;
    changed_ = false;
}

void ClipboardState::empty() {
    for (auto &[format, h] : data_) heap_.release(h);
    data_.clear();
    order_.clear();
    // A task that opened without a window has openerHwnd_ 0, which leaves the clipboard without an
    // owner.
    owner_ = openerHwnd_;
    changed_ = true;
}

ClipboardState::Put ClipboardState::put(uint16_t format, uint16_t hmem) {
    auto *e = heap_.entry(hmem);
    if (!e) return Put::NoSuchBlock;
    // A block the clipboard holds may only be put again as what it is.
    if (e->clipboard && data(format) != hmem) return Put::HeldForAnotherFormat;
    auto old = data_.find(format);
    // The same block put again under its format is not freed, or the map would keep a dead handle.
    // A replaced format keeps its place in order_.
    if (old != data_.end() && old->second != hmem) heap_.release(old->second);
    if (old == data_.end()) order_.push_back(format);
    heap_.setClipboard(hmem);
    data_[format] = hmem;
    changed_ = true;
    return Put::Ok;
}

uint16_t ClipboardState::copyIn(uint32_t task, std::span<const uint8_t> bytes) {
    // Exactly the bytes given: the DOS side declares the size, and nothing is added.
    uint16_t h = heap_.alloc(static_cast<uint32_t>(bytes.size()), GMEM_MOVEABLE | GMEM_DDESHARE,
                             task);
    // An empty set is a block of no bytes: nothing to copy (and no source to copy from).
    if (h && !bytes.empty())
        std::memcpy(heap_.bytes(h).data(), bytes.data(), bytes.size());
    return h;
}

uint16_t ClipboardState::data(uint16_t format) const {
    auto it = data_.find(format);
    return it == data_.end() ? 0 : it->second;
}

void ClipboardState::leaveChain(uint16_t hwnd, uint16_t next) {
    // Only the head of the chain is stored, so a window leaving from further down changes nothing
    // here.
    if (viewer_ == hwnd) viewer_ = next;
}

uint16_t ClipboardState::registerFormat(const std::string &name) {
    if (name.empty()) return 0;
    std::string key = common::upper(name);
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    if (nextFormat_ == 0) return 0;  // every number up to 0xFFFF is given
    uint16_t format = nextFormat_;
    registered_.emplace(key, format);
    spelt_.emplace(format, name);
    // After 0xFFFF the cast wraps to 0, which the check above reads as used up.
    nextFormat_ = static_cast<uint16_t>(nextFormat_ + 1);
    return format;
}

std::string ClipboardState::registeredName(uint16_t format) const {
    auto it = spelt_.find(format);
    return it == spelt_.end() ? std::string() : it->second;
}

std::string ClipboardState::formatName(uint16_t format) const {
    if (const char *standard = wire::standardFormatName(format)) return standard;
    for (auto &[name, f] : registered_)
        if (f == format) return name;
    if (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST) return "private " + common::hex4(format);
    return common::hex4(format);
}

void ClipboardState::windowGone(uint16_t hwnd) {
    if (viewer_ == hwnd) viewer_ = 0;
    if (owner_ == hwnd) owner_ = 0;
    if (openerHwnd_ == hwnd && openerTask_) forgetOpener();
}

void ClipboardState::taskGone(uint32_t task) {
    if (openerTask_ == task) forgetOpener();
}

}  // namespace session
