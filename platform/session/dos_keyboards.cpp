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
        Delivery d{b.readers.back(), {b.keys.begin(), b.keys.end()}, {}};
        b.readers.pop_back();
        b.keys.clear();
        b.busy = d.reader.busyTillNext;
        if (b.copy && !b.copy->givenTo) {
            d.copy = b.copy->text;
            b.copy->givenTo = d.reader.client;
        }
        *delivered = std::move(d);
    }
    return true;
}

std::size_t DosKeyboards::held(uint16_t box) const {
    auto it = boxes_.find(box);
    return it == boxes_.end() ? 0 : it->second.keys.size();
}

bool DosKeyboards::copy(uint16_t box, const std::string &text, Reader asker,
                        std::optional<Delivery> *delivered) {
    delivered->reset();
    Box &b = boxes_[box];
    if (b.copy) return false;
    b.copy = Copy{text, asker, 0};
    if (!b.readers.empty()) {
        Delivery d{b.readers.back(), {}, text};
        b.readers.pop_back();
        b.copy->givenTo = d.reader.client;
        *delivered = std::move(d);
    }
    return true;
}

DosKeyboards::Read DosKeyboards::read(uint16_t box, Reader reader, bool wait) {
    Read out;
    Box &b = boxes_[box];
    auto own = std::find_if(b.readers.begin(), b.readers.end(),
                            [&](const Reader &r) { return r.client == reader.client; });
    if (own != b.readers.end()) {
        out.ended = *own;
        b.readers.erase(own);
    }
    if (b.copy && b.copy->givenTo == reader.client) {
        out.copied = b.copy->asker;
        b.copy.reset();
    }
    out.keys.assign(b.keys.begin(), b.keys.end());
    b.keys.clear();
    b.busy = !out.keys.empty() && reader.busyTillNext;
    if (b.copy && !b.copy->givenTo) {
        out.copy = b.copy->text;
        b.copy->givenTo = reader.client;
    }
    if (out.keys.empty() && out.copy.empty() && wait) b.readers.push_back(reader);
    return out;
}

void DosKeyboards::clientGone(uint32_t client) {
    for (auto &[box, b] : boxes_) {
        std::erase_if(b.readers, [&](const Reader &r) { return r.client == client; });
        // A copy given to a machine that went is given to the next reader.
        if (b.copy && b.copy->givenTo == client) b.copy->givenTo = 0;
    }
}

std::vector<DosKeyboards::Reader> DosKeyboards::boxGone(uint16_t box, std::optional<Reader> *asker) {
    asker->reset();
    auto it = boxes_.find(box);
    if (it == boxes_.end()) return {};
    std::vector<Reader> readers = std::move(it->second.readers);
    if (it->second.copy) *asker = it->second.copy->asker;
    boxes_.erase(it);
    return readers;
}

bool DosKeyboards::busy() const {
    return std::any_of(boxes_.begin(), boxes_.end(), [](auto &p) {
        return p.second.busy || !p.second.keys.empty() || p.second.copy.has_value();
    });
}

}  // namespace session
