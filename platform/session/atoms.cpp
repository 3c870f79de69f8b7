/*
 * Keeps counted names under 16-bit values, with one map from value to entry and another from
 * upper-cased name to value, changed together. Names of the form "#123" and values below kFirst
 * stand for themselves and bypass both maps.
 */
#include "atoms.h"

#include <algorithm>

#include "text_helpers.h"

namespace session {

namespace {
// "#123" names an integer atom, which the table does not hold.
std::optional<uint16_t> integerAtom(std::string_view name) {
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    unsigned v = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        // Testing v before each further digit keeps a long number from overflowing.
        if (name[i] < '0' || name[i] > '9' || v > 0xBFFF) return std::nullopt;
        v = v * 10 + static_cast<unsigned>(name[i] - '0');
    }
    if (v == 0 || v >= AtomTable::kFirst) return std::nullopt;
    return static_cast<uint16_t>(v);
}
}  // namespace

uint16_t AtomTable::add(std::string_view name) {
    if (auto i = integerAtom(name)) return *i;
    if (name.empty() || name.size() > kMaxName) return 0;
    std::string key = common::upper(name);
    // A name differing only in case shares the entry, which keeps the spelling it was first added
    // with.
    if (auto it = byKey_.find(key); it != byKey_.end()) {
        ++atoms_[it->second].refs;
        return it->second;
    }
    // The lowest free value: every value below next_ is taken.
    for (uint32_t a = next_; a <= 0xFFFF; ++a) {
        auto atom = static_cast<uint16_t>(a);
        if (atoms_.count(atom)) continue;
        atoms_[atom] = {std::string(name), 1};
        byKey_[key] = atom;
        next_ = a + 1;
        return atom;
    }
    // One past the last 16-bit value marks the table full, so later searches end at once until a
    // removal lowers next_.
    next_ = 0x10000;
    return 0;
}

uint16_t AtomTable::find(std::string_view name) const {
    if (auto i = integerAtom(name)) return *i;
    auto it = byKey_.find(common::upper(name));
    return it == byKey_.end() ? 0 : it->second;
}

AtomTable::Deleted AtomTable::remove(uint16_t atom) {
    if (atom < kFirst) return Deleted::Integer;
    auto it = atoms_.find(atom);
    if (it == atoms_.end()) return Deleted::Unknown;
    if (--it->second.refs == 0) {
        // The key is taken from the entry's name, so this comes before the entry is erased.
        byKey_.erase(common::upper(it->second.name));
        atoms_.erase(it);
        next_ = std::min<uint32_t>(next_, atom);
    }
    return Deleted::Counted;
}

std::optional<std::string> AtomTable::name(uint16_t atom) const {
    if (atom > 0 && atom < kFirst) return "#" + std::to_string(atom);
    auto it = atoms_.find(atom);
    if (it == atoms_.end()) return std::nullopt;
    return it->second.name;
}

std::vector<wire::AtomSnap> AtomTable::snapshot() const {
    std::vector<wire::AtomSnap> out;
    for (auto &[a, atom] : atoms_) out.push_back({a, atom.refs, atom.name});
    return out;
}

}  // namespace session
