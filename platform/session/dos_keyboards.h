// The keyboards of the DOS boxes' windows: the keys typed into each box's window (by the page,
// `win key`, `win type`) until a program of the box reads them, as a DOS virtual machine's
// keyboard buffer holds them for whichever program reads it. A machine that waits for a key
// is answered when one comes. A box given keys is busy with them until it next reads the
// keyboard (as it is while keys wait to be read): the session is not idle meanwhile, so that whoever typed a line can wait for the
// box to have done what it asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace session {

class DosKeyboards {
  public:
    // Keys a box's window holds at most before typing into it is refused.
    static constexpr std::size_t kMaxKeys = 4096;

    // A machine's reader, waiting for a key: its client and the request to answer.
    struct Reader {
        uint32_t client = 0, seq = 0;
        bool busyTillNext = false;  // keys given to it keep the box busy until its next read
    };
    // Keys handed to a waiting reader, for the session to send.
    struct Delivery {
        Reader reader;
        std::vector<uint16_t> keys;
    };

    // Keys typed into the box: handed at once to the reader that waits, if one does. False
    // (nothing typed) when they would overfill the box's keyboard.
    bool type(uint16_t box, const std::vector<uint16_t> &keys, std::optional<Delivery> *delivered);
    std::size_t held(uint16_t box) const;

    // A machine of the box reads: the keys there, taken. None there and `wait`: the reader is
    // kept until a key comes. The reader's own earlier wait, if any, is ended first: its empty
    // answer comes in *ended.
    std::vector<uint16_t> read(uint16_t box, Reader reader, bool wait, std::optional<Reader> *ended);

    // A client has gone: its waits with it. A box's window has gone: its keys with it, and the
    // readers that waited on it, to be answered with none.
    void clientGone(uint32_t client);
    std::vector<Reader> boxGone(uint16_t box);

    // Whether a box holds keys not yet read, or its prompt was given keys and has not come
    // back to the keyboard since.
    bool busy() const;

  private:
    struct Box {
        std::deque<uint16_t> keys;
        std::vector<Reader> readers;  // the last to ask is served first
        bool busy = false;
    };
    std::map<uint16_t, Box> boxes_;
};

}  // namespace session
