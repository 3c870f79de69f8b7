// Menus as the menu calls keep them (MenuTable), and MENU and ACCELERATORS resources as
// llvm-windres-14 compiles them from menus.rc, read back from the embedded .res.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "menu_model.h"
#include "menu_template.h"
#include "resources.h"
#include "windows_constants.h"

namespace {

using w16::MenuTable;

// ---- MenuTable ----

// The items of a menu as "text/id/flags" for a compact comparison.
std::vector<std::string> itemsOf(const MenuTable &t, uint16_t h) {
    std::vector<std::string> out;
    // The handle must exist, since what get returns is dereferenced at once. The command 11 item
    // with no flags set comes out as "&Save/11/0"; for a popup, the number in the middle is the
    // handle of its menu.
    for (const auto &m : t.get(h)->items)
        out.push_back(m.text + "/" + std::to_string(m.id) + "/" + std::to_string(m.flags));
    return out;
}

TEST(MenuTable, HandlesAreSixteenBitNonZeroAndNeverTheSessionsSystemMenus) {
    MenuTable t;
    std::vector<uint16_t> made;
    // Bars and popups alternate, so both kinds are held to the same rule for handles.
    for (int i = 0; i < 50; ++i) made.push_back(t.create(i % 2 == 0));
    for (uint16_t h : made) {
        EXPECT_NE(h, 0);
        EXPECT_EQ(h % 4, 2) << h;  // the session's system menus are multiples of 4
    }
    EXPECT_TRUE(t.destroy(made[3]));
    // Destroying a handle twice is refused, not ignored: the second call finds no menu.
    EXPECT_FALSE(t.destroy(made[3]));
    EXPECT_FALSE(t.exists(made[3]));
    EXPECT_EQ(t.count(made[3]), MenuTable::kErr);
    EXPECT_NE(t.create(false), made[3]);  // a freed handle is not at once given again
}

TEST(MenuTable, InsertByPositionAndByCommandAnywhereInThePopups) {
    MenuTable t;
    uint16_t bar = t.create(false), file = t.create(true);
    ASSERT_TRUE(t.append(file, MF_STRING, 10, "&Open"));
    ASSERT_TRUE(t.append(file, MF_STRING, 12, "E&xit"));
    ASSERT_TRUE(t.append(bar, MF_POPUP, file, "&File"));
    ASSERT_TRUE(t.append(bar, MF_STRING, 20, "&Help"));

    // The menu named in the call and the one shown afterwards can differ, because a search by
    // command goes down into the popups. The row for "&Save" names the bar but changes the File
    // popup.
    struct Case {
        uint16_t menu, position, flags, id;
        const char *text;
        bool ok;
        uint16_t shown;
        std::vector<std::string> after;
    };
    // Applied in order; each row shows the menu that changed.
    const std::vector<Case> cases = {
        // Before command 12, found in the File popup though the call names the bar.
        {bar, 12, MF_BYCOMMAND, 11, "&Save", true, file,
         {"&Open/10/0", "&Save/11/0", "E&xit/12/0"}},
        // A separator keeps no text; MF_BYPOSITION past the end appends.
        {file, 2, MF_BYPOSITION | MF_SEPARATOR, 0, "ignored", true, file,
         {"&Open/10/0", "&Save/11/0", "/0/2048", "E&xit/12/0"}},
        {file, 0xFFFF, MF_BYPOSITION | MF_GRAYED, 13, "&Last", true, file,
         {"&Open/10/0", "&Save/11/0", "/0/2048", "E&xit/12/0", "&Last/13/1"}},
        // On the bar at position 1, with flags that say only how the call names its item.
        {bar, 1, MF_BYPOSITION | MF_CHECKED | MF_MENUBARBREAK, 30, "&Edit", true, bar,
         {"&File/" + std::to_string(file) + "/16", "&Edit/30/40", "&Help/20/0"}},
        // No item with command 99 anywhere.
        {bar, 99, MF_BYCOMMAND, 40, "x", false, bar,
         {"&File/" + std::to_string(file) + "/16", "&Edit/30/40", "&Help/20/0"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(t.insert(c.menu, c.position, c.flags, c.id, c.text), c.ok) << c.text;
        EXPECT_EQ(itemsOf(t, c.shown), c.after) << c.text;
    }
    // 0x1234 is a multiple of 4, a form that create does not give out, so it cannot name one of
    // the menus made here.
    EXPECT_FALSE(t.insert(0x1234, 0, MF_BYPOSITION, 1, "no such menu"));
}

TEST(MenuTable, APopupMustExistAndMayNotHoldTheMenuItGoesInto) {
    MenuTable t;
    uint16_t bar = t.create(false), a = t.create(true), b = t.create(true);
    ASSERT_TRUE(t.append(bar, MF_POPUP, a, "&A"));
    ASSERT_TRUE(t.append(a, MF_POPUP, b, "&B"));
    // The bar already holds a, and a holds b, so this would close a ring. Anything that walks down
    // the popups, such as a search by command or a destroy, relies on there being none.
    EXPECT_FALSE(t.append(b, MF_POPUP, bar, "loop"));  // bar holds b
    EXPECT_FALSE(t.append(a, MF_POPUP, a, "itself"));
    EXPECT_FALSE(t.append(a, MF_POPUP, 0x7FFE, "no such popup"));
    // The refused append must not leave an item behind in b.
    EXPECT_EQ(t.count(b), 0);
}

TEST(MenuTable, StateCheckEnableAndTheirResultsBefore) {
    MenuTable t;
    uint16_t bar = t.create(false), file = t.create(true);
    t.append(file, MF_STRING, 10, "&Open");
    t.append(file, MF_SEPARATOR, 0, "");
    t.append(file, MF_STRING | MF_GRAYED, 12, "E&xit");
    t.append(bar, MF_POPUP | MF_DISABLED, file, "&File");

    // The result is the state before the call: the first check returns unchecked and the second,
    // which changes nothing, returns checked. The item is in the File popup although the call
    // names the bar.
    EXPECT_EQ(t.check(bar, 10, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(t.check(bar, 10, MF_BYCOMMAND | MF_CHECKED), MF_CHECKED);
    EXPECT_EQ(t.state(file, 0, MF_BYPOSITION), MF_CHECKED);
    EXPECT_EQ(t.check(bar, 10, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    // The exit item was appended grayed, so that is the answer here; the call leaves it enabled,
    // which is what the next call returns before it disables the item.
    EXPECT_EQ(t.enable(file, 2, MF_BYPOSITION | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(t.enable(bar, 12, MF_BYCOMMAND | MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(t.state(bar, 12, MF_BYCOMMAND), MF_DISABLED);
    // A popup's state has its item count in the high byte.
    EXPECT_EQ(t.state(bar, 0, MF_BYPOSITION), 3 << 8 | MF_POPUP | MF_DISABLED);
    // MF_SEPARATOR is 0x800 and so lies in the high byte too. That byte is an item count only when
    // MF_POPUP is set; this is not a popup with eight items.
    EXPECT_EQ(t.state(file, 1, MF_BYPOSITION), MF_SEPARATOR);

    struct Missing {
        uint16_t menu, position, flags;
    };
    // Three ways to miss: a command that no item has, a position just past the bar's single item,
    // and a handle that was not created. All the calls must report it, and kErr stays distinct
    // from a state of 0, which is an enabled, unchecked item.
    for (const Missing &m : {Missing{bar, 99, MF_BYCOMMAND}, Missing{bar, 1, MF_BYPOSITION},
                             Missing{0x7FFE, 0, MF_BYPOSITION}}) {
        EXPECT_EQ(t.state(m.menu, m.position, m.flags), MenuTable::kErr);
        EXPECT_EQ(t.check(m.menu, m.position, m.flags | MF_CHECKED), MenuTable::kErr);
        EXPECT_EQ(t.enable(m.menu, m.position, m.flags), MenuTable::kErr);
        EXPECT_FALSE(t.text(m.menu, m.position, m.flags));
    }

    // The answer -1 stands both for a popup, which has no command, and for a position past the
    // end; a separator gives 0. A caller that must tell the first two apart can ask subMenu or
    // count.
    EXPECT_EQ(t.itemId(bar, 0), -1);   // a popup
    EXPECT_EQ(t.itemId(file, 1), 0);   // a separator
    EXPECT_EQ(t.itemId(file, 2), 12);
    EXPECT_EQ(t.itemId(file, 3), -1);  // past the end
    EXPECT_EQ(t.subMenu(bar, 0), file);
    EXPECT_EQ(t.subMenu(file, 0), 0);
    EXPECT_EQ(*t.text(bar, 12, MF_BYCOMMAND), "E&xit");
}

TEST(MenuTable, DeleteDestroysAPopupRemoveAndModifyToTheSamePopupKeepIt) {
    MenuTable t;
    uint16_t bar = t.create(false), a = t.create(true), b = t.create(true), c = t.create(true);
    uint16_t inner = t.create(true);
    t.append(a, MF_POPUP, inner, "&Inner");
    // The bar now holds a, b and c at positions 0, 1 and 2, and a holds inner. The positions used
    // below shift as items go.
    for (uint16_t p : {a, b, c}) t.append(bar, MF_POPUP, p, "popup");

    // With false as the last argument the item goes but its popup lives on, now in no menu. Taking
    // b out moves c from position 2 to 1.
    EXPECT_TRUE(t.remove(bar, 1, MF_BYPOSITION, false));  // RemoveMenu: b stays
    EXPECT_TRUE(t.exists(b));
    // Modifying an item destroys the popup it replaces, so naming the same popup again has to be
    // an exception: otherwise the item would be left with a dead handle.
    EXPECT_TRUE(t.modify(bar, 1, MF_BYPOSITION | MF_POPUP, c, "&Renamed"));  // the same popup
    EXPECT_TRUE(t.exists(c));
    EXPECT_EQ(*t.text(bar, 1, MF_BYPOSITION), "&Renamed");
    EXPECT_TRUE(t.modify(bar, 1, MF_BYPOSITION, 77, "&Plain"));  // no longer a popup: c goes
    EXPECT_FALSE(t.exists(c));
    // With true the popup is destroyed too, and that goes down the tree: inner is reached only
    // through a.
    EXPECT_TRUE(t.remove(bar, 0, MF_BYPOSITION, true));  // DeleteMenu: a and what it holds go
    EXPECT_FALSE(t.exists(a));
    EXPECT_FALSE(t.exists(inner));
    EXPECT_EQ(itemsOf(t, bar), std::vector<std::string>{"&Plain/77/0"});

    uint16_t d = t.create(true);
    t.append(bar, MF_POPUP, d, "&D");
    EXPECT_TRUE(t.destroy(bar));  // a menu takes its popups with it
    EXPECT_FALSE(t.exists(d));
}

TEST(MenuTable, HiliteAndMnemonics) {
    MenuTable t;
    uint16_t m = t.create(true);
    // The positions are 0 for "&Open", 1 for the separator, 2 for "&Options", 3 for "Sa&ve", 4 for
    // "E&xit" and 5 for "&&Not". The items share the id 1, so the calls below go by position.
    for (const char *s : {"&Open", "-", "&Options", "Sa&ve", "E&xit\tAlt+F4", "&&Not"})
        t.append(m, std::string(s) == "-" ? MF_SEPARATOR : MF_STRING, 1, s);
    // Unlike check and enable, this reports success and not the state before.
    EXPECT_TRUE(t.hilite(m, 3, MF_BYPOSITION | MF_HILITE));
    EXPECT_EQ(t.state(m, 3, MF_BYPOSITION), MF_HILITE);
    EXPECT_TRUE(t.hilite(m, 3, MF_BYPOSITION | MF_UNHILITE));
    EXPECT_EQ(t.state(m, 3, MF_BYPOSITION), 0);

    struct Case {
        char ch;
        int after, index;
    };
    // The search begins behind the item given, with -1 for the start, and ignores case. From item
    // 2 an "o" finds nothing in 3, 4 and 5, then wraps to item 0. Pressing the same key again thus
    // steps through the items that share it.
    const Case cases[] = {{'o', -1, 0}, {'O', 0, 2}, {'o', 2, 0},  // the next one, wrapping
                          {'v', -1, 3}, {'x', -1, 4}, {'n', -1, -1},  // "&&" is no mnemonic
                          {'q', -1, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(t.mnemonicIndex(m, c.ch, c.after), c.index) << c.ch << " after " << c.after;
}

TEST(MenuText, MnemonicAndPlainLabel) {
    struct Case {
        const char *text;
        char mnemonic;
        const char *label;
    };
    // The mnemonic comes back in lower case, or as 0 when there is none. In "Fish && &Chips" the
    // pair is taken first and leaves one "&" in the label; the single one after it marks the C. A
    // lone "&" at the end marks nothing and is dropped, and the label stops at the tab.
    const Case cases[] = {
        {"&Open...\tCtrl+O", 'o', "Open..."},
        {"Save &As...", 'a', "Save As..."},
        {"Fish && &Chips", 'c', "Fish & Chips"},
        {"No mnemonic", 0, "No mnemonic"},
        {"Trailing&", 0, "Trailing"},
        {"Tab\t&After", 0, "Tab"},  // the accelerator text has no mnemonic
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(w16::mnemonicOf(c.text), c.mnemonic) << c.text;
        EXPECT_EQ(w16::plainLabel(c.text), c.label) << c.text;
    }
}

// ---- Templates ----

w16::Resources embedded() {
    std::string error;
    auto res = w16::Resources::parse({w16_resource_data, w16_resource_data + w16_resource_size},
                                     &error);
    EXPECT_TRUE(res) << error;
    return *res;
}

// One item of a menu tree with its depth, so that a whole tree can be compared as a plain list.
// Without the depth, an item after a popup could not be told from one inside it.
struct Flat {
    int depth;
    uint16_t flags, id;
    std::string text;
    bool operator==(const Flat &) const = default;
};
// Lets GoogleTest print the items readably when two lists differ.
std::ostream &operator<<(std::ostream &o, const Flat &f) {
    return o << f.depth << " " << f.flags << " " << f.id << " '" << f.text << "'";
}
// Walks the tree in order, a popup before the items it holds, which is also the order of the
// template. It appends to out without clearing it, so the caller passes an empty vector.
void flatten(const std::vector<w16::MenuTemplateItem> &items, int depth, std::vector<Flat> &out) {
    for (const auto &i : items) {
        out.push_back({depth, i.flags, i.id, i.text});
        flatten(i.items, depth + 1, out);
    }
}

TEST(MenuTemplate, TheCompiledMenuWithEveryKindOfItem) {
    auto res = embedded();
    auto bytes = res.raw(w16::ResName(w16::kResourceMenu), w16::ResName("MainMenu"));
    ASSERT_TRUE(bytes);
    std::string error;
    auto bar = w16::parseMenuTemplate(*bytes, &error);
    ASSERT_TRUE(bar) << error;
    std::vector<Flat> got;
    flatten(*bar, 0, got);
    // The compiled format marks the last item of each menu with a flag of its own. "&Deeper",
    // "&More" and "&Help" are last in theirs and are expected without it, so the parser must use
    // the mark to end a menu and then strip it. A popup has no id in the template and shows 0.
    const std::vector<Flat> want = {
        {0, MF_POPUP, 0, "&File"},
        {1, 0, 101, "&Open...\tCtrl+O"},
        {1, MF_SEPARATOR, 0, ""},
        {1, MF_CHECKED | MF_GRAYED, 102, "E&xit"},
        {1, MF_DISABLED | MF_MENUBARBREAK, 103, "&Inactive"},
        {1, MF_MENUBREAK, 104, "&Break"},
        {1, MF_POPUP, 0, "&More"},
        {2, 0, 105, "&Deeper"},
        {0, 0, 200, "&Help"},
    };
    EXPECT_EQ(got, want);

    // "#7" is the written form of the number 7, so this finds a menu whose resource has an ordinal
    // and no name.
    auto byOrdinal = res.raw(w16::ResName(w16::kResourceMenu), w16::ResName("#7"));
    ASSERT_TRUE(byOrdinal);
    auto alone = w16::parseMenuTemplate(*byOrdinal, &error);
    ASSERT_TRUE(alone) << error;
    ASSERT_EQ(alone->size(), 1u);
    EXPECT_EQ((*alone)[0].text, "&Alone");
}

TEST(MenuTemplate, BrokenTemplatesSayWhatIsWrong) {
    auto res = embedded();
    auto good = *res.raw(w16::ResName(w16::kResourceMenu), w16::ResName("MainMenu"));
    std::vector<uint8_t> bytes(good.begin(), good.end());
    std::string error;
    // Cut anywhere inside, the template is refused (never read past its end).
    for (size_t n : {size_t{0}, size_t{3}, size_t{6}, bytes.size() / 2, bytes.size() - 1}) {
        // Cuts at 0 and 3 fall inside the 4-byte header, the one at 6 just after the first item's
        // flags, and the last one splits the terminator of the final text. The message must give
        // the length of the cut data as the place where it ends.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        EXPECT_FALSE(w16::parseMenuTemplate(cut, &error)) << n;
        EXPECT_NE(error.find("ends at byte " + std::to_string(n)), std::string::npos) << error;
    }
    auto extended = bytes;
    // The version is a little-endian word at the start, so its low byte alone turns 0 into 1.
    extended[0] = 1;
    EXPECT_FALSE(w16::parseMenuTemplate(extended, &error));
    EXPECT_NE(error.find("version 1"), std::string::npos) << error;
    // Bytes 2 and 3 hold the offset to the first item; these values make it 0x7FFF, or 32767, far
    // beyond the data.
    auto farOffset = bytes;
    farOffset[2] = 0xFF;
    farOffset[3] = 0x7F;
    EXPECT_FALSE(w16::parseMenuTemplate(farOffset, &error));
    EXPECT_NE(error.find("past its end"), std::string::npos) << error;
    // Popups within popups, forever: refused at a depth no menu has.
    std::vector<uint8_t> deep = {0, 0, 0, 0};
    // Each round adds 6 bytes: the popup flag, the text "p" and its terminator, all as 16-bit
    // words. The next round then lies inside that popup. Nothing closes them, so the depth has to
    // be refused before the reader reaches the end at byte 124, or the message would be about the
    // end instead.
    for (int i = 0; i < 20; ++i) deep.insert(deep.end(), {MF_POPUP, 0, 'p', 0, 0, 0});
    EXPECT_FALSE(w16::parseMenuTemplate(deep, &error));
    EXPECT_NE(error.find("nested"), std::string::npos) << error;
}

TEST(Accelerators, TheCompiledTableWithEveryFlag) {
    auto res = embedded();
    auto bytes = res.raw(w16::ResName(w16::kResourceAccelerators), w16::ResName("Keys"));
    ASSERT_TRUE(bytes);
    std::string error;
    auto table = w16::parseAccelerators(*bytes, &error);
    ASSERT_TRUE(table) << error;
    struct Want {
        uint8_t flags;
        uint16_t key, id;
    };
    // Without FVIRTKEY the key is a character, and case counts: 'a' and 'A' are separate entries
    // with ids 102 and 106. "^O" is stored as 'O' (0x4F) with only its low five bits kept, 0x0F.
    // The final entry is expected with flags 0, so the mark that ends the table is not passed on.
    const Want want[] = {
        {0, 0x0F, 101},  // "^O": the control character
        {0, 'a', 102},
        {FVIRTKEY | FALT, 'B', 103},
        {FVIRTKEY, 0x70, 104},
        {FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT, 0x2D, 105},
        {0, 'A', 106},
    };
    // The loop indexes want by the table's size, so a longer table must stop the test here.
    ASSERT_EQ(table->size(), std::size(want));
    for (size_t i = 0; i < table->size(); ++i) {
        EXPECT_EQ((*table)[i].flags, want[i].flags) << i;
        EXPECT_EQ((*table)[i].key, want[i].key) << i;
        EXPECT_EQ((*table)[i].id, want[i].id) << i;
    }
    // Without the entry marked as the last, the table is refused.
    std::vector<uint8_t> cut(bytes->begin(), bytes->end() - 8);
    // An entry takes 8 bytes, so the cut removes the last one whole and leaves five good ones. The
    // reader must not take the end of the data for the end of the table.
    EXPECT_FALSE(w16::parseAccelerators(cut, &error));
    EXPECT_NE(error.find("ends at byte " + std::to_string(cut.size())), std::string::npos) << error;
}

}  // namespace
