// The keyboards of the DOS boxes' windows: the keys typed into each box's window (by the page,
// `win key`, `win type`) until a program of the box reads them, as a DOS virtual machine's
// keyboard buffer holds them for whichever program reads it. A machine that waits for a key
// is answered when one comes. A box is busy while it holds keys not yet read, and a prompt's
// box, given keys, until its prompt next reads the keyboard: the session is not idle meanwhile,
// so that whoever typed a line at the prompt can wait for the box to have done what it asked.
//
// Edit > Copy of a box's window is carried out by WinOldAp in the box's machine, which puts the
// text on the clipboard: the text goes to the machine with its next read of the keyboard (at
// once to one that waits), and the copy is done when that machine reads again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace session {

class DosKeyboards {
  public:
    // Keys a box's window holds at most before typing into it is refused.
    static constexpr std::size_t kMaxKeys = 4096;

    // A machine's reader, waiting for a key: its client and the request to answer; or whoever
    // asked for a copy.
    struct Reader {
        uint32_t client = 0, seq = 0;
        bool busyTillNext = false;  // keys given to it keep the box busy until its next read
    };
    // What a reader is answered with: keys, and a text to put on the clipboard.
    struct Delivery {
        Reader reader;
        std::vector<uint16_t> keys;
        std::string copy;
    };

    // Keys typed into the box: handed at once to the reader that waits, if one does. False
    // (nothing typed) when they would overfill the box's keyboard.
    bool type(uint16_t box, const std::vector<uint16_t> &keys, std::optional<Delivery> *delivered);
    std::size_t held(uint16_t box) const;
    // A copy of `text` to the clipboard for `asker`, handed at once to a reader that waits.
    // False when the box has a copy under way already.
    bool copy(uint16_t box, const std::string &text, Reader asker,
              std::optional<Delivery> *delivered);

    // A machine of the box reads: the keys there, taken, and a copy to make. None there and
    // `wait`: the reader is kept until a key comes. The reader's own earlier wait, if any, is
    // ended first (answered with none: *ended); a copy it was given is done (*copied: the one
    // who asked for it, to be told).
    struct Read {
        std::vector<uint16_t> keys;
        std::string copy;
        std::optional<Reader> ended, copied;
    };
    Read read(uint16_t box, Reader reader, bool wait);

    // A client has gone: its waits with it. A box's window has gone: its keys with it, and the
    // readers that waited on it, to be answered with none; *asker: a copy that was not made.
    void clientGone(uint32_t client);
    std::vector<Reader> boxGone(uint16_t box, std::optional<Reader> *asker);

    // Whether a box holds keys not yet read, or its prompt was given keys and has not come
    // back to the keyboard since.
    bool busy() const;

  private:
    struct Copy {
        std::string text;
        Reader asker;
        uint32_t givenTo = 0;  // the machine that makes it, once given
    };
    struct Box {
        std::deque<uint16_t> keys;
        std::vector<Reader> readers;  // the last to ask is served first
        bool busy = false;
        std::optional<Copy> copy;
    };
    std::map<uint16_t, Box> boxes_;
};

}  // namespace session
