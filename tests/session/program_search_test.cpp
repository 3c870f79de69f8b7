// WinExec's search and classification of files, in a directory tree of the test's own.
#include "program_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using session::classifyProgram;
using session::locateProgram;

// Gives each test a fresh tree with the directories cur, win and sys. dirs() lists them in search
// order, with an empty entry in between that the search has to cope with.
class ProgramSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        for (auto d : {"cur", "win", "sys"}) fs::create_directory(root_ / d);
    }

    // Returns the full path, so that a test can compare it with what the search finds. The mode is
    // set separately because a newly created file is not executable.
    std::string file(const std::string &rel, const std::string &text = "#!/bin/sh\n",
                     mode_t mode = 0755) {
        std::ofstream(root_ / rel) << text;
        chmod((root_ / rel).c_str(), mode);
        return (root_ / rel).string();
    }
    std::string dir(const char *d) { return (root_ / d).string(); }
    std::vector<std::string> dirs() { return {dir("cur"), "", dir("win"), dir("sys")}; }

    const testing_support::TempDir tmp_{"search_test"};
    const fs::path root_ = tmp_.path();
};

// A match in the exact case anywhere beats a match in another case in an earlier directory: "tool"
// skips cur/TOOL and finds sys/tool. "Tool" has no exact match, so the first directory with any
// spelling of it wins, which is cur.
TEST_F(ProgramSearch, TheNameAsWrittenWinsInAnyDirectoryBeforeAnotherCase) {
    std::string anyCase = file("cur/TOOL");
    std::string exact = file("sys/tool");
    EXPECT_EQ(locateProgram("tool", dir("cur"), dirs()).path, exact);
    EXPECT_EQ(locateProgram("TOOL", dir("cur"), dirs()).path, anyCase);
    EXPECT_EQ(locateProgram("Tool", dir("cur"), dirs()).path, anyCase);  // first directory
    std::string inWin = file("win/other");
    // Found as win/other: the .EXE is dropped and the case ignored.
    EXPECT_EQ(locateProgram("OTHER.EXE", dir("cur"), dirs()).path, inWin);
    auto missing = locateProgram("absent", dir("cur"), dirs());
    EXPECT_EQ(missing.path, "");
    EXPECT_EQ(missing.error, 2);
    EXPECT_EQ(missing.why, "no program absent");
}

TEST_F(ProgramSearch, ANameWithADirectoryIsLookedForThereOnly) {
    file("sys/prog");
    std::string here = file("cur/Prog");
    // The "./" stays in the resulting path, while the last part takes the spelling found on disk.
    EXPECT_EQ(locateProgram("./PROG.EXE", dir("cur"), dirs()).path, dir("cur") + "/./Prog");
    EXPECT_EQ(locateProgram(here, "/", {}).path, here);
    auto noDir = locateProgram("nodir/prog", dir("cur"), dirs());
    EXPECT_EQ(noDir.error, 3);
    EXPECT_EQ(noDir.why, "no directory " + dir("cur") + "/nodir");
    // sys/prog exists and sys is in the list, yet it is not found, because a name with a directory
    // never falls back on the list.
    auto noFile = locateProgram(dir("win") + "/prog", "/", dirs());
    EXPECT_EQ(noFile.error, 2);
    EXPECT_EQ(noFile.why, "no file " + dir("win") + "/prog");
}

TEST_F(ProgramSearch, WhatAFileIs) {
    struct Case {
        std::string path;
        uint16_t error;
    };
    // Both the contents and the mode count: "text" is executable but has no "#!" line, and
    // "locked" has one but no execute permission. The ELF literal is split because the E would
    // otherwise be read as part of the hex escape.
    for (auto &c : {Case{file("cur/script"), 0}, Case{file("cur/text", "just text\r\n"), 11},
                    Case{file("cur/locked", "#!/bin/sh\n", 0644), 11},
                    Case{file("cur/fake.elf", "\x7f" "ELF junk that is no image"), 11}}) {
        auto k = classifyProgram(c.path);
        EXPECT_EQ(k.error, c.error) << c.path << ": " << k.why;
        EXPECT_FALSE(k.windows) << c.path;
    }
    EXPECT_EQ(classifyProgram(dir("cur") + "/text").why, dir("cur") + "/text is no program");
}

// One ProgramKinds object serves all the calls, so an answer kept from an earlier call would show
// up as a wrong result once the file has changed.
TEST_F(ProgramSearch, WhatAFileIsIsAskedAgainOnceItChanged) {
    session::ProgramKinds kinds;
    std::string path = file("cur/tool");
    EXPECT_EQ(kinds.classify(path).error, 0);
    chmod(path.c_str(), 0644);  // no longer executable: the same contents, a new mode
    EXPECT_EQ(kinds.classify(path).error, 11);
    chmod(path.c_str(), 0755);
    EXPECT_EQ(kinds.classify(path).error, 0);
    // Replaced by a text of the same size: another inode.
    std::string other = file("cur/other", "plain text");
    // "#!/bin/sh\n" and "plain text" are both ten bytes long, so comparing sizes alone would miss
    // this change.
    fs::rename(other, path);
    EXPECT_EQ(kinds.classify(path).error, 11);
    fs::remove(path);
    EXPECT_EQ(kinds.classify(path).error, 11) << "a file that is gone is no program";
}

// Runs of blanks and tabs count as one separator and yield no empty words, not even at either end.
TEST(SplitWords, BlanksAndTabsSeparate) {
    EXPECT_EQ(session::splitWords("  a\tb  c "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(session::splitWords(" \t ").empty());
}

}  // namespace
