// A menu bar's entries as positions: the path a click or a choice travels, from an entry and back
// through the packed lParam, and the items of each menu, also in entries a task got wrong.
#include "menu_path.h"

#include <gtest/gtest.h>

#include "windows_constants.h"

namespace {

wire::MenuBarFact bar() {
    wire::MenuBarFact b;
    b.items = {
        {0, MF_POPUP, 0, "&File"},     // 0
        {1, 0, 101, "&Open"},          // 1
        {1, MF_SEPARATOR, 0, ""},      // 2
        {1, MF_POPUP, 0, "&More"},     // 3
        {2, 0, 105, "&Deeper"},        // 4
        {2, 0, 106, "&Deepest"},       // 5
        {1, 0, 102, "&Save"},          // 6
        {0, 0, 200, "&Help"},          // 7
    };
    return b;
}

TEST(MenuPositions, EachEntryIsFoundByItsPositionsFromTheBarDown) {
    const auto b = bar();
    struct Row {
        size_t entry;
        std::vector<uint8_t> positions;
    };
    const Row rows[] = {{0, {0}},       {1, {0, 0}}, {2, {0, 1}}, {3, {0, 2}},
                        {5, {0, 2, 1}}, {6, {0, 3}}, {7, {1}},    {99, {}}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.entry);
        EXPECT_EQ(wire::menuPositions(b.items, r.entry), r.positions);
        // Packed as the messages carry it, and back.
        EXPECT_EQ(wire::unpackMenuPath(wire::packMenuPath(r.positions)), r.positions);
    }
    EXPECT_EQ(wire::packMenuPath({0, 2, 1}), 0xFF010200u);
    EXPECT_EQ(wire::packMenuPath({}), 0xFFFFFFFFu);
    EXPECT_EQ(wire::menuItemsOf(b.items, wire::kBarItems), (std::vector<size_t>{0, 7}));
    EXPECT_EQ(wire::menuItemsOf(b.items, 0), (std::vector<size_t>{1, 2, 3, 6}));
    EXPECT_EQ(wire::menuItemsOf(b.items, 7), (std::vector<size_t>{}));
    EXPECT_EQ(wire::menuItemsOf(b.items, 42), (std::vector<size_t>{}));
}

// Depths that jump or start deep (a fact is a task's word) give short answers, never a read
// outside the entries.
TEST(MenuPositions, EntriesWithDepthsOutOfOrderGiveBoundedAnswers) {
    std::vector<wire::MenuEntry> odd = {{3, 0, 1, "deep first"}, {0, MF_POPUP, 0, "&A"},
                                        {4, 0, 2, "jump"},       {1, 0, 3, "&B"}};
    EXPECT_EQ(wire::menuItemsOf(odd, wire::kBarItems), (std::vector<size_t>{1}));
    EXPECT_EQ(wire::menuItemsOf(odd, 1), (std::vector<size_t>{3}));
    for (size_t e = 0; e < odd.size(); ++e)
        EXPECT_LE(wire::menuPositions(odd, e).size(), odd.size()) << e;
}

}  // namespace
