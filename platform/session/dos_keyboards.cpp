#include "dos_keyboards.h"

#include <algorithm>

namespace session {

bool DosKeyboards::type(uint16_t box, const std::vector<uint16_t> &keys,
                        std::optional<Delivery> *delivered) {
    delivered->reset();
    Box &b = boxes_[box];
    if (b.keys.size() + keys.size() > kMaxKeys) return false;
    if (keys.empty()) return true;
    b.keys.insert(b.keys.end(), keys.begin(), keys.end());
    if (!b.readers.empty()) {
        Delivery d{b.readers.back(), {b.keys.begin(), b.keys.end()}};
        b.readers.pop_back();
        b.keys.clear();
        b.busy = d.reader.busyTillNext;
        *delivered = std::move(d);
    }
    return true;
}

std::size_t DosKeyboards::held(uint16_t box) const {
    auto it = boxes_.find(box);
    return it == boxes_.end() ? 0 : it->second.keys.size();
}

std::vector<uint16_t> DosKeyboards::read(uint16_t box, Reader reader, bool wait,
                                         std::optional<Reader> *ended) {
    ended->reset();
    Box &b = boxes_[box];
    auto own = std::find_if(b.readers.begin(), b.readers.end(),
                            [&](const Reader &r) { return r.client == reader.client; });
    if (own != b.readers.end()) {
        *ended = *own;
        b.readers.erase(own);
    }
    std::vector<uint16_t> keys(b.keys.begin(), b.keys.end());
    b.keys.clear();
    b.busy = !keys.empty() && reader.busyTillNext;
    if (keys.empty() && wait) b.readers.push_back(reader);
    return keys;
}

void DosKeyboards::clientGone(uint32_t client) {
    for (auto &[box, b] : boxes_)
        std::erase_if(b.readers, [&](const Reader &r) { return r.client == client; });
}

std::vector<DosKeyboards::Reader> DosKeyboards::boxGone(uint16_t box) {
    auto it = boxes_.find(box);
    if (it == boxes_.end()) return {};
    std::vector<Reader> readers = std::move(it->second.readers);
    boxes_.erase(it);
    return readers;
}

bool DosKeyboards::busy() const {
    return std::any_of(boxes_.begin(), boxes_.end(),
                       [](auto &p) { return p.second.busy || !p.second.keys.empty(); });
}

}  // namespace session
