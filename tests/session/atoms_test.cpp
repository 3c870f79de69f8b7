// The global atom table on its own, without a session.
#include <gtest/gtest.h>

#include "atoms.h"

namespace {

using session::AtomTable;

TEST(AtomTable, NamesAreOneAtomWhateverTheirCaseAndCountedPerAdd) {
    AtomTable t;
    uint16_t a = t.add("RelayHub");
    EXPECT_EQ(a, 0xC000);
    EXPECT_EQ(t.add("RELAYHUB"), a);
    EXPECT_EQ(t.find("relayhub"), a);
    EXPECT_EQ(t.name(a), "RelayHub");  // spelled as first added
    // Two adds were counted, so the first remove leaves the atom in place and the second one
    // deletes it; both report Counted.
    EXPECT_EQ(t.remove(a), AtomTable::Deleted::Counted);
    EXPECT_EQ(t.find("RelayHub"), a);  // one add is still counted
    EXPECT_EQ(t.remove(a), AtomTable::Deleted::Counted);
    EXPECT_EQ(t.find("RelayHub"), 0);
    EXPECT_EQ(t.name(a), std::nullopt);
    EXPECT_EQ(t.remove(a), AtomTable::Deleted::Unknown);
    EXPECT_EQ(t.size(), 0u);
}

TEST(AtomTable, IntegerAtomsAreTheirNumberAndNeverHeld) {
    struct Case {
        const char *name;
        uint16_t atom;  // 0: a string atom
    };
    // 49151 is 0xBFFF, the last integer atom; 49152 is 0xC000, where string atoms begin, so
    // "#49152" is kept as a plain name, as are zero, trailing letters and numbers too large.
    for (auto [name, atom] : {Case{"#1", 1}, Case{"#123", 123}, Case{"#49151", 0xBFFF},
                              Case{"#0", 0}, Case{"#49152", 0}, Case{"#12a", 0}, Case{"#", 0},
                              Case{"#99999999999", 0}}) {
        // A new table for each case, so that a string atom gets the first value, 0xC000.
        AtomTable t;
        uint16_t got = t.add(name);
        if (atom) {
            EXPECT_EQ(got, atom) << name;
            EXPECT_EQ(t.size(), 0u) << name;
            EXPECT_EQ(t.find(name), atom) << name;
            EXPECT_EQ(t.name(atom), name) << name;
            EXPECT_EQ(t.remove(atom), AtomTable::Deleted::Integer) << name;
        } else {
            EXPECT_EQ(got, 0xC000) << name << " is a string atom";
            EXPECT_EQ(t.name(got), name);
        }
    }
}

TEST(AtomTable, RefusesEmptyAndOverlongNames) {
    AtomTable t;
    EXPECT_EQ(t.add(""), 0);
    EXPECT_EQ(t.add(std::string(256, 'x')), 0);
    EXPECT_NE(t.add(std::string(255, 'x')), 0);
    // The longest name allowed has 255 characters. The two refused adds left no entry.
    EXPECT_EQ(t.size(), 1u);
}

TEST(AtomTable, GivesTheLowestFreeValueAndRefusesWhenFull) {
    AtomTable t;
    // 0x4000 names fill all values from 0xC000 to 0xFFFF.
    for (uint32_t i = 0; i < 0x4000; ++i)
        ASSERT_EQ(t.add("atom" + std::to_string(i)), 0xC000 + i);
    EXPECT_EQ(t.add("one too many"), 0);
    EXPECT_EQ(t.add("ATOM7"), 0xC007);  // an existing name is still counted
    // The higher value is freed first, so handing values out in the order they were freed would
    // give 0xC005 before 0xC002.
    t.remove(0xC005);
    t.remove(0xC002);
    EXPECT_EQ(t.add("first back"), 0xC002);
    EXPECT_EQ(t.add("second back"), 0xC005);
    EXPECT_EQ(t.add("none left"), 0);
}

TEST(AtomTable, SnapshotListsEachAtomWithItsCount) {
    AtomTable t;
    t.add("b");
    t.add("a");
    t.add("B");
    auto s = t.snapshot();
    ASSERT_EQ(s.size(), 2u);
    // "b" comes before "a": the list follows the atom values, not the names, and "B" raised the
    // count of "b".
    EXPECT_EQ(s[0].atom, 0xC000);
    EXPECT_EQ(s[0].name, "b");
    EXPECT_EQ(s[0].refs, 2);
    EXPECT_EQ(s[1].name, "a");
    EXPECT_EQ(s[1].refs, 1);
}

}  // namespace
