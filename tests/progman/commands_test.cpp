// Program Manager's command text parser.
#include "commands.h"

#include <gtest/gtest.h>

#include "texts.h"

namespace {

using progman::Command;
using progman::parseCommands;

// Checks the command parser and the answer texts with tables of input and exact expected output.
// Parsed commands are flattened by show into one string, so a single comparison covers their
// names, arguments and order: "[A(x)][B(y)]" becomes "A(x)B(y)". A bar stands between arguments,
// which makes empty ones visible, as in "X(|)" for two of them. Refused texts are compared by
// their error message, and the text builders by their full result.
std::string show(const std::vector<Command> &cmds) {
    std::string s;
    for (auto &c : cmds) {
        s += c.name + "(";
        for (size_t i = 0; i < c.args.size(); ++i) s += (i ? "|" : "") + c.args[i];
        s += ")";
    }
    return s;
}

// The command text as sent, and what show must make of its parsed form.
struct Good {
    const char *text, *parsed;
};

TEST(ProgmanCommands, ParsesWhatInstallersSend) {
    // Together the rows fix which parenthesis ends the arguments: the one followed, after blanks
    // at most, by ']'. In "[AddItem(f(x),t)]" the first ')' is followed by a comma and so stays in
    // the argument.
    const Good cases[] = {
        {"[CreateGroup(RelayHub,RELAYHUB.GRP)] [ShowGroup(RelayHub,1)] "
         "[AddItem(D:\\WIN\\RELAYHUB.EXE,RelayHub)]",
         "CreateGroup(RelayHub|RELAYHUB.GRP)ShowGroup(RelayHub|1)"
         "AddItem(D:\\WIN\\RELAYHUB.EXE|RelayHub)"},
        {"[A(x)][B(y)]", "A(x)B(y)"},
        // A parenthesis inside an unquoted argument stays in it.
        {"[AddItem(C:\\APPS(1)\\X.EXE,X)]", "AddItem(C:\\APPS(1)\\X.EXE|X)"},
        {"[AddItem(f(x),t)]", "AddItem(f(x)|t)"},
        // Quotes keep commas, brackets and blanks; unquoted arguments lose their end blanks.
        {"[AddItem(\"a, (b)]\" , \" t \")]", "AddItem(a, (b)]| t )"},
        {"[AddItem( my app.exe , My App )]", "AddItem(my app.exe|My App)"},
        {"  [ ExitProgman ]  ", "ExitProgman()"},
        {"[ExitProgman()]", "ExitProgman()"},
        {"[ExitProgman( )]", "ExitProgman()"},
        {"[X(,)]", "X(|)"},
        {"[X(a,)]", "X(a|)"},
        {"[X(a) ]", "X(a)"},
    };
    for (auto &c : cases) {
        std::vector<Command> out;
        std::string error;
        // A refused text ends the test here, with the parser's own error in the message, since
        // there is no result worth comparing.
        ASSERT_TRUE(parseCommands(c.text, &out, &error)) << c.text << ": " << error;
        EXPECT_EQ(show(out), c.parsed) << c.text;
    }
}

// The error is the whole message with its offset, counted from 0 in the complete text and not from
// the command at fault.
struct Bad {
    const char *text, *error;
};

TEST(ProgmanCommands, RefusesBrokenTextAndSaysWhere) {
    // The offset is where parsing could not go on, which may be the end of the text: "[A(x)][B(y)"
    // is 11 characters long and fails at 11. An unclosed quote is reported at its opening instead,
    // offset 3 in "[A(\"x)]".
    const Bad cases[] = {
        {"", "no command at offset 0"},
        {"   ", "no command at offset 3"},
        {"CreateGroup(x)", "expected '[' to begin a command at offset 0"},
        {"[A(x)] B", "expected '[' to begin a command at offset 7"},
        {"[]", "a command without a name at offset 1"},
        {"[A(x)", "the arguments of 'A' are not closed by ')' at offset 5"},
        {"[A(x]", "the arguments of 'A' are not closed by ')' at offset 4"},
        {"[A(x) x]", "the arguments of 'A' are not closed by ')' at offset 7"},
        {"[A(\"x)]", "a quoted argument of 'A' is not closed at offset 3"},
        {"[A(\"x\"y)]", "unexpected text after a quoted argument of 'A' at offset 6"},
        {"[A B]", "expected ']' to end the command 'A' at offset 3"},
        {"[A(x)][B(y)", "the arguments of 'B' are not closed by ')' at offset 11"},
    };
    for (auto &c : cases) {
        // The list starts with an entry so that the check below proves a failed parse empties it.
        // That also covers "[A(x)] B", where a good command comes before the error.
        std::vector<Command> out{{"stale", {}}};
        std::string error;
        EXPECT_FALSE(parseCommands(c.text, &out, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(out.empty()) << c.text;
    }
}

// The whole name has to match, so a name that is only the beginning of the other is different.
TEST(ProgmanCommands, NamesCompareWithoutCase) {
    EXPECT_TRUE(progman::sameName("CreateGroup", "CREATEGROUP"));
    EXPECT_TRUE(progman::sameName("relayhub", "RelayHub"));
    EXPECT_FALSE(progman::sameName("AddItem", "AddItems"));
}

}  // namespace

// The texts Program Manager gives out.
namespace {

// The text names only the program, without its arguments or leading blanks: "nosuch.exe a b" gives
// nosuch.exe. A result with no wording of its own, such as 21, is told by its number.
TEST(ProgmanTexts, AWinExecFailureIsToldAsWindowsTellsIt) {
    struct Case {
        unsigned result;
        const char *command, *text;
    } cases[] = {
        {2, "nosuch.exe a b",
         "Cannot find file nosuch.exe (or one of its components). Check to ensure the path and "
         "filename are correct and that all required libraries are available."},
        {3, "C:\\NO\\X.EXE",
         "Cannot find the path of C:\\NO\\X.EXE. Check to ensure the path "
         "and filename are correct."},
        {0, "x",
         "Insufficient memory to run this application. Quit one or more Windows "
         "applications and then try again."},
        {10, "new", "This application requires a newer version of Microsoft Windows."},
        {11, "  data.txt", "Cannot run data.txt: it is not a valid Windows or DOS application."},
        {21, "odd", "Cannot run odd (error 21)."},
    };
    for (auto &c : cases) EXPECT_EQ(progman::winExecErrorText(c.result, c.command), c.text);
}

TEST(ProgmanTexts, RequestAnswersAreLinesOfCommaSeparatedFields) {
    // Each line ends in CR LF, the last one too, and an empty list gives an empty text.
    EXPECT_EQ(progman::groupListText({"Main", "Relay Hub"}), "Main\r\nRelay Hub\r\n");
    EXPECT_EQ(progman::groupListText({}), "");
    progman::GroupInfo g{"Tools", "D:\\TOOLS.GRP", {}};
    EXPECT_EQ(progman::groupInfoText(g), "\"Tools\",D:\\TOOLS.GRP,0\r\n");
    // Fields left unset show the defaults: the two unset texts come out as nothing between commas,
    // the numbers and the flag as 0.
    progman::ItemInfo a;
    a.title = "Edit A";
    a.command = "notepad A.TXT";
    a.x = 10;
    a.y = 44;
    // The values stand in the order in which they are written out. Title and command get quotes,
    // the two paths do not, and true becomes 1.
    progman::ItemInfo b{"B", "b.exe", "C:\\B", "C:\\B\\B.ICO", 90, 10, 2, 1345, true};
    g.items = {a, b};
    EXPECT_EQ(progman::groupInfoText(g),
              "\"Tools\",D:\\TOOLS.GRP,2\r\n"
              "\"Edit A\",\"notepad A.TXT\",,,10,44,0,0,0\r\n"
              "\"B\",\"b.exe\",C:\\B,C:\\B\\B.ICO,90,10,2,1345,1\r\n");
}

}  // namespace
