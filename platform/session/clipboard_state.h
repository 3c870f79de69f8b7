// The clipboard's state and its rules: who holds it open, who owns it, the first viewer of the
// chain, the data by format (the blocks belong to the clipboard) and the registered formats.
// It sends nothing: the session sends WM_DESTROYCLIPBOARD, WM_DRAWCLIPBOARD and
// WM_CHANGECBCHAIN where these rules say a message is due.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "global_heap.h"

namespace session {

class ClipboardState {
  public:
    explicit ClipboardState(GlobalHeap &heap) : heap_(heap) {}

    // One window at a time may hold the clipboard open (0: the task without a window).
    bool open(uint32_t task, uint16_t hwnd);
    bool isOpener(uint32_t task) const { return openerTask_ && openerTask_ == task; }
    bool isOpen() const { return openerTask_ != 0; }
    // False unless the task holds it open; *changed says whether the data changed meanwhile,
    // so that the first viewer is due its WM_DRAWCLIPBOARD.
    bool close(uint32_t task, bool *changed);
    // EmptyClipboard, once the previous owner had its WM_DESTROYCLIPBOARD: every block goes,
    // and the opener's window owns the clipboard.
    void empty();

    // SetClipboardData: the block becomes the clipboard's and the block it replaces is freed.
    enum class Put { Ok, NoSuchBlock, HeldForAnotherFormat };
    Put put(uint16_t format, uint16_t hmem);
    // A DOS machine's set: a new block of exactly these bytes, owned by the task until it is
    // put. 0 when the heap has no room.
    uint16_t copyIn(uint32_t task, std::span<const uint8_t> bytes);
    uint16_t data(uint16_t format) const;  // 0 when the clipboard holds none of the format
    const std::map<uint16_t, uint16_t> &formats() const { return data_; }
    // The formats held, in the order they were first put (EnumClipboardFormats' order).
    const std::vector<uint16_t> &formatOrder() const { return order_; }

    uint16_t owner() const { return owner_; }
    uint16_t openerWindow() const { return openerHwnd_; }
    uint16_t viewer() const { return viewer_; }
    void setViewer(uint16_t hwnd) { viewer_ = hwnd; }
    // ChangeClipboardChain: the leaving window's successor is first when it was first.
    void leaveChain(uint16_t hwnd, uint16_t next);

    // One number from 0xC000 up per name, compared without regard to case; 0 when none is left.
    uint16_t registerFormat(const std::string &name);
    // The name the format was first registered by, as it was spelt; "" when it is not one.
    std::string registeredName(uint16_t format) const;
    // "CF_TEXT", a registered name, "private 0x0201", or the number.
    std::string formatName(uint16_t format) const;

    void windowGone(uint16_t hwnd);
    void taskGone(uint32_t task);

  private:
    void forgetOpener();

    GlobalHeap &heap_;
    uint32_t openerTask_ = 0;
    uint16_t openerHwnd_ = 0, owner_ = 0, viewer_ = 0;
    bool changed_ = false;
    std::map<uint16_t, uint16_t> data_;  // format -> block
    std::vector<uint16_t> order_;        // the formats of data_, as they came
    std::map<std::string, uint16_t> registered_;  // upper-cased name -> format
    std::map<uint16_t, std::string> spelt_;       // format -> the name as first registered
    uint16_t nextFormat_ = 0xC000;
};

}  // namespace session
