// The load line's editing on its own: RemoveOwnPathFromLoadLine on the settings state, with own
// paths chosen for the case (in a session the own path is always the program's real one).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "relayhub.h"

// settings.cpp reads the instance handle from start-up's state.
struct HubHandles Hub;

namespace {

struct Case {
    const char *what;
    const char *ownPath;   // with its blank, as LoadSettings leaves it
    const char *loadLine;  // with its closing blank, as LoadSettings leaves it
    const char *after;
    bool found;
};

// Sets the state as LoadSettings hands it over, runs the removal, and gives the line.
std::string removeFrom(const Case &c) {
    std::strcpy(AutoStartSetting, "FALSE");
    std::strcpy(OwnPath, c.ownPath);
    std::strcpy(LoadLine, c.loadLine);
    OwnPathLength = static_cast<int>(std::strlen(OwnPath));
    LoadLineLength = static_cast<int>(std::strlen(LoadLine));
    RemoveOwnPathFromLoadLine();
    return LoadLine;
}

const Case kCases[] = {
    {"alone", "/x/RELAYHUB ", "/x/RELAYHUB ", "", true},
    {"other letter case", "/x/RelayHub ", "/X/rELAYhUB ", "", true},
    {"between others, which keep their order", "/x/RELAYHUB ", "a.exe /x/RELAYHUB b.exe c ",
     "a.exe b.exe c ", true},
    {"last of several", "/x/RELAYHUB ", "a b /x/RELAYHUB ", "a b ", true},
    {"first of two occurrences only", "/x/RELAYHUB ", "/x/RELAYHUB a /x/RELAYHUB ",
     "a /x/RELAYHUB ", true},
    // The blank after the own path ends the match at an entry boundary...
    {"a longer name after it", "/x/RELAYHUB ", "/x/RELAYHUB2 ", "/x/RELAYHUB2 ", false},
    // ...but nothing bounds its start: a path that ends in the own path matches, and what
    // stands before the match is left behind, glued to the next entry.
    {"a longer name before it", "/x/RELAYHUB ", "/a/x/RELAYHUB b ", "/ab ", true},
    {"a longer name before, then the own path", "/x/RELAYHUB ", "/a/x/RELAYHUB /x/RELAYHUB ",
     "/a/x/RELAYHUB ", true},
    {"a line shorter than the path", "/x/RELAYHUB ", "a ", "a ", false},
    {"the only blank", "/x/RELAYHUB ", " ", " ", false},
    // Only a to z fold; the other pairs 20h apart stay apart.
    {"brackets and braces differ", "/x[1] ", "/x{1} ", "/x{1} ", false},
    {"bytes from 80h up stand for themselves", "/x/\xc9T\xc9 ", "/x/\xe9t\xe9 ", "/x/\xe9t\xe9 ",
     false},
    {"bytes from 80h up match themselves", "/x/\xe9T ", "a /X/\xe9t ", "a ", true},
};

TEST(LoadLine, RemovesTheFirstOccurrenceOfTheOwnPath) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(removeFrom(c), c.after);
        EXPECT_STREQ(AutoStartSetting, c.found ? "TRUE" : "FALSE");
    }
}

// The longest line that can be read, 255 characters and the closing blank, with the own path
// at its very end; and the same line after a removal still has room for the longest own path.
TEST(LoadLine, LongestLineKeepsItsEndAndHasRoomForTheOwnPath) {
    std::string path = "/" + std::string(126, 'p') + " ";  // 127 characters and the blank
    ASSERT_EQ(path.size() + 1, sizeof OwnPath);
    std::string others = std::string(255 - 127 - 1, 'o') + " ";
    std::string line = others + path;
    ASSERT_EQ(line.size(), 256u);
    Case c{"longest", path.c_str(), line.c_str(), others.c_str(), true};
    EXPECT_EQ(removeFrom(c), others);
    EXPECT_GE(sizeof LoadLine, line.size() + path.size() + 1);
}

}  // namespace
