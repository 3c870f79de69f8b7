// The global atom table: one per session, names compared without regard to case, each atom
// counted by its adds, values 0xC000 to 0xFFFF. "#n" names the integer atom n, which the table
// does not hold.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire.h"

namespace session {

class AtomTable {
  public:
    static constexpr uint16_t kFirst = 0xC000;
    static constexpr size_t kMaxName = 255;

    // The atom of the name, made or counted once more; 0 for an empty or too long name or a
    // full table. An integer atom's name gives its number and counts nothing.
    uint16_t add(std::string_view name);
    // The atom of the name, or 0.
    uint16_t find(std::string_view name) const;
    // Counts one add off the atom, and removes it at the last. An integer atom is never held
    // and deletes without effect; Unknown is an atom of the table's range that it does not hold.
    enum class Deleted { Counted, Integer, Unknown };
    Deleted remove(uint16_t atom);
    // The atom's name: "#n" for an integer atom, nullopt for an unknown one.
    std::optional<std::string> name(uint16_t atom) const;

    std::vector<wire::AtomSnap> snapshot() const;
    size_t size() const { return atoms_.size(); }

  private:
    struct Atom {
        std::string name;
        uint16_t refs = 0;
    };
    std::map<std::string, uint16_t> byKey_;  // upper-cased name -> atom
    std::map<uint16_t, Atom> atoms_;
    uint32_t next_ = kFirst;  // every value from kFirst below it is taken
};

}  // namespace session
