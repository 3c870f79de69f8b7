// Module definitions (.def) and the module descriptors made from them.
#include "module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "temp_dir.h"

namespace {

using w16::ModuleDescriptor;

// Parses the text under the name prog.def, which then opens the error messages. A test that
// expects success may leave error out; the message then goes into a local string and is lost.
std::optional<ModuleDescriptor> def(const std::string &text, std::string *error = nullptr) {
    std::string ignored;
    return w16::parseDefFile(text, error ? error : &ignored, "prog.def");
}

// Statement names and keywords are accepted in either case, and lines may end in LF or CR LF. The
// module name is stored in capitals while exports keep their spelling.
TEST(DefFile, ReadsEveryStatement) {
    auto d =
        def("; RELAYHUB's module definition\n"
            "name         RelayHub WINDOWAPI\r\n"
            "Description  'RelayHub: it''s a \"hub\"' ; comment after a text\n"
            "EXETYPE      windows 3.1\n"
            "STUB         'RELAYSTB.EXE'\n"
            "\n"
            "CODE         PRELOAD MOVEABLE DISCARDABLE\n"
            "DATA         PRELOAD MOVEABLE multiple\n"
            "HEAPSIZE     0x200\n"
            "STACKSIZE    8192\n"
            "EXPORTS      RelayHubWndProc @1\n"
            "             DDEWNDPROC @ 2 RESIDENTNAME\n"
            "  ; a comment between exports\n"
            "             AboutDlgProc NODATA\n");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "RELAYHUB");
    // A doubled single quote inside the text stands for one, and the comment after the closing
    // quote is dropped.
    EXPECT_EQ(d->description, "RelayHub: it's a \"hub\"");
    EXPECT_EQ(d->exeType, "WINDOWS");
    EXPECT_EQ(d->versionMajor, 3);
    // The minor version is held in hundredths: 3.1 means 3.10, so it gives 10, not 1.
    EXPECT_EQ(d->versionMinor, 10);
    EXPECT_EQ(d->stub, "RELAYSTB.EXE");
    EXPECT_EQ(d->data, "MULTIPLE");
    EXPECT_EQ(d->heapSize, 512u);
    EXPECT_EQ(d->stackSize, 8192u);
    // Ordinals and attributes are read but leave no trace in the list, which keeps the order of
    // the file. The comment line in between does not end the EXPORTS section.
    EXPECT_EQ(d->exports,
              (std::vector<std::string>{"RelayHubWndProc", "DDEWNDPROC", "AboutDlgProc"}));
}

// With no version given, EXETYPE WINDOWS means 3.0, and without a DATA statement the data is
// MULTIPLE. The second text shows that stated values replace both.
TEST(DefFile, DefaultsOfAWindowsApplication) {
    auto d = def("NAME HELLO\nEXETYPE WINDOWS\n");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->exeType, "WINDOWS");
    EXPECT_EQ(d->versionMajor, 3);
    EXPECT_EQ(d->versionMinor, 0);
    EXPECT_EQ(d->data, "MULTIPLE");
    EXPECT_EQ(d->stub, "");
    EXPECT_TRUE(d->exports.empty());

    auto versions = def("NAME A\nEXETYPE WINDOWS 4.00\nDATA SINGLE\n");
    ASSERT_TRUE(versions);
    EXPECT_EQ(versions->versionMajor, 4);
    EXPECT_EQ(versions->versionMinor, 0);
    EXPECT_EQ(versions->data, "SINGLE");
}

TEST(DefFile, ErrorsNameTheFileAndLine) {
    struct Case {
        const char *text;
        const char *error;
    };
    const Case cases[] = {
        {"NAME A\nFOO BAR\n", "prog.def:2: unknown statement 'FOO'"},
        {"DESCRIPTION 'no name'\n", "prog.def:1: there is no NAME statement"},
        {"NAME A\nNAME B\n", "prog.def:2: a second NAME statement"},
        {"NAME\n", "prog.def:1: NAME wants a module name"},
        {"NAME A B\n", "prog.def:1: NAME wants a module name"},
        {"NAME 'A-B'\n", "prog.def:1: module name 'A-B' is not a plain name"},
        {"LIBRARY A\n", "prog.def:1: LIBRARY: only application modules (NAME) are supported"},
        {"NAME A\nDESCRIPTION 'open\n", "prog.def:2: unterminated string"},
        {"NAME A\nDESCRIPTION 'a' 'b'\n", "prog.def:2: DESCRIPTION wants one text"},
        {"NAME A\nEXETYPE OS2\n", "prog.def:2: EXETYPE must be WINDOWS [version]"},
        {"NAME A\nEXETYPE WINDOWS three\n", "prog.def:2: bad Windows version 'three'"},
        {"NAME A\nDATA MULTIPLE SINGLE\n", "prog.def:2: DATA is both MULTIPLE and SINGLE"},
        {"NAME A\nDATA EXECUTEONLY\n", "prog.def:2: unknown DATA attribute 'EXECUTEONLY'"},
        {"NAME A\nCODE MULTIPLE\n", "prog.def:2: unknown CODE attribute 'MULTIPLE'"},
        {"NAME A\n\nHEAPSIZE 70000\n",
         "prog.def:3: HEAPSIZE wants a number of bytes from 0 to 65535, not '70000'"},
        {"NAME A\nSTACKSIZE 12k\n",
         "prog.def:2: STACKSIZE wants a number of bytes from 0 to 65535, not '12k'"},
        {"NAME A\nHEAPSIZE\n", "prog.def:2: HEAPSIZE wants a number of bytes from 0 to 65535"},
        {"NAME A\nEXPORTS\n  WndProc @1\n  DlgProc @1\n",
         "prog.def:4: export 'DlgProc': ordinal 1 is already used"},
        {"NAME A\nEXPORTS\n  WndProc\n  WndProc\n", "prog.def:4: export 'WndProc' is listed twice"},
        {"NAME A\nEXPORTS\n  WndProc @0\n", "prog.def:3: export 'WndProc': bad ordinal '0'"},
        {"NAME A\nEXPORTS\n  Wnd=Proc\n",
         "prog.def:3: export 'Wnd=Proc': aliases (NAME=INTERNAL) are not supported"},
        {"NAME A\nEXPORTS\n  1WndProc\n",
         "prog.def:3: export name '1WndProc' is not an identifier"},
        {"NAME A\nEXPORTS\n  WndProc PRIVATE\n",
         "prog.def:3: export 'WndProc': unexpected 'PRIVATE'"},
        {"NAME A\nIMPORTS\n", "prog.def:2: IMPORTS is not supported"},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_FALSE(def(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    EXPECT_FALSE(w16::parseDefFile("NAME A\nBAD\n", &error));
    EXPECT_EQ(error, "line 2: unknown statement 'BAD'");
}

// Lines after EXPORTS are taken as export names until a statement begins. HEAPSIZE ends the list
// for good, so the DlgProc after it is read as a statement and refused.
TEST(DefFile, ExportsEndAtTheNextStatement) {
    auto d = def("NAME A\nEXPORTS\n  WndProc\nHEAPSIZE 100\n");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->exports, std::vector<std::string>{"WndProc"});
    EXPECT_EQ(d->heapSize, 100u);

    std::string error;
    EXPECT_FALSE(def("NAME A\nEXPORTS\n  WndProc\nHEAPSIZE 100\n  DlgProc\n", &error));
    EXPECT_EQ(error, "prog.def:5: unknown statement 'DlgProc'");
}

// The text form is compared literally, because descriptors are stored in it. The description holds
// an equals sign, quotes and a semicolon on purpose: a line is cut at its first equals sign only,
// and a semicolon starts no comment here as it does in a .def file.
TEST(Descriptor, RoundTrip) {
    ModuleDescriptor d;
    d.name = "RELAYHUB";
    d.description = "RelayHub = \"hub\"; v2.0";
    d.exeType = "WINDOWS";
    d.stub = "RELAYSTB.EXE";
    d.data = "MULTIPLE";
    d.versionMajor = 3;
    d.versionMinor = 11;
    d.heapSize = 512;
    d.stackSize = 8192;
    d.exports = {"RELAYHUBWNDPROC", "DDEWNDPROC"};
    std::string text = w16::formatDescriptor(d);
    EXPECT_EQ(text,
              "W16MOD 1\nNAME=RELAYHUB\nDESCRIPTION=RelayHub = \"hub\"; v2.0\nEXETYPE=WINDOWS\n"
              "VERSION=3.11\nSTUB=RELAYSTB.EXE\nDATA=MULTIPLE\nHEAPSIZE=512\nSTACKSIZE=8192\n"
              "EXPORT=RELAYHUBWNDPROC\nEXPORT=DDEWNDPROC\n");
    std::string error;
    // As stored: the string's terminator and padding follow.
    auto back = w16::parseDescriptor(text + std::string(3, '\0'), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, d);

    // Version 3.0 and no stub.
    d.versionMinor = 0;
    d.stub.clear();
    text = w16::formatDescriptor(d);
    // A minor version of 0 is written as one digit, where 11 gave 3.11. An empty stub has its line
    // left out and reads back as empty.
    EXPECT_NE(text.find("\nVERSION=3.0\n"), std::string::npos);
    EXPECT_EQ(text.find("STUB="), std::string::npos);
    back = w16::parseDescriptor(text, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, d);
}

// An unknown key is passed over, so a descriptor with additional keys can still be read. A
// different number after W16MOD is refused outright, as is a line that is not a key and a value.
TEST(Descriptor, SkipsUnknownKeysAndRefusesOtherVersions) {
    std::string error;
    auto d = w16::parseDescriptor("W16MOD 1\nNAME=A\nLATER=1\n", &error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->name, "A");

    struct Case {
        const char *bytes;
        const char *error;
    };
    const Case cases[] = {
        {"", "module descriptor: does not start with \"W16MOD\""},
        {"MZ\x90", "module descriptor: does not start with \"W16MOD\""},
        {"W16MOD 2\nNAME=A\n", "module descriptor: version '2' is not 1"},
        {"W16MOD 1\nDATA=MULTIPLE\n", "module descriptor: has no NAME"},
        {"W16MOD 1\nNAME=A\nHEAPSIZE=lots\n", "module descriptor: bad value 'lots' for HEAPSIZE"},
        {"W16MOD 1\nNAME=A\nVERSION=3.x\n", "module descriptor: bad value '3.x' for VERSION"},
        {"W16MOD 1\nNAME=A\njunk\n", "module descriptor: line 3 has no '='"},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(w16::parseDescriptor(c.bytes, &error)) << c.bytes;
        EXPECT_EQ(error, c.error);
    }
}

// defc itself: a bad .def gives "file:line: what" and a failure; a good one a source.
TEST(Defc, ReportsErrorsAndWritesTheSource) {
    const testing_support::TempDir tmp("defc_test");
    const std::string dir = tmp.str();
    const std::string bad = dir + "/bad.def", good = dir + "/good.def", out = dir + "/out.cpp";
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before defc reads it.
    std::ofstream(bad) << "NAME A\nHEAPSIZE x\n";
    std::ofstream(good) << "NAME Good\nDESCRIPTION 'say \"\\hi\"'\nEXPORTS WndProc\n";

    // Returns what pclose gives, a wait status and not the plain exit code; it is 0 only when the
    // command exits with 0. Standard error is joined to the output so that messages can be
    // compared. Reading to the end before pclose keeps a talkative command from blocking on a full
    // pipe.
    auto run = [](const std::string &command, std::string *output) {
        FILE *pipe = popen((command + " 2>&1").c_str(), "r");
        char buf[512];
        output->clear();
        while (size_t n = fread(buf, 1, sizeof buf, pipe)) output->append(buf, n);
        return pclose(pipe);
    };
    std::string output;
    EXPECT_NE(run(std::string(DEFC) + " " + bad + " " + out, &output), 0);
    // The message carries the path as given on the command line.
    EXPECT_EQ(output, bad + ":2: HEAPSIZE wants a number of bytes from 0 to 65535, not 'x'\n");
    EXPECT_NE(run(std::string(DEFC) + " " + dir + "/missing.def " + out, &output), 0);

    ASSERT_EQ(run(std::string(DEFC) + " " + good + " " + out, &output), 0) << output;
    std::ifstream in(out);
    // The extra parentheses round the first argument keep this from being read as a function
    // declaration.
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(source.find("section(\".w16mod\")"), std::string::npos) << source;
    // The description say \"\\hi\" has to be escaped to stand in a C++ string literal: its quotes
    // and its backslash each get a backslash in front, and the line's end is written as \\n. This
    // check escapes that text once more for its own literal.
    EXPECT_NE(source.find("\"DESCRIPTION=say \\\"\\\\hi\\\"\\n\""), std::string::npos) << source;
}

}  // namespace
