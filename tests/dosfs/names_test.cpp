// DOS names of host files, wildcards, and DOS paths on the drives.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "temp_dir.h"

#include "dos_names.h"
#include "drive_table.h"

namespace {

using namespace dosfs;

class HostDir : public ::testing::Test {
  protected:
    void file(const std::string &rel, const std::string &text = "") {
        std::ofstream(root_ + "/" + rel) << text;
    }
    const testing_support::TempDir tmp_{"dosfs_names_test"};
    const std::string root_ = tmp_.str();
};

TEST_F(HostDir, EachFileHasOneDosNameAndHiddenFilesNone) {
    for (auto f : {"README.md", "readme.MD", "CMakeLists.txt", "CMakeLists.txt.bak", "a b.c",
                   "x.tar.gz", ".git", "notes", "ab+cd.txt", "averyveryverylongname"})
        file(f);
    std::filesystem::create_directory(root_ + "/subdir");
    std::map<std::string, std::string> seen;
    for (auto &e : listDirectory(root_)) seen[e.host] = e.dosName;
    std::map<std::string, std::string> expected = {
        {"CMakeLists.txt", "CMAKEL~1.TXT"},
        {"CMakeLists.txt.bak", "CMAKEL~1.BAK"},  // another extension: no clash
        {"README.md", "README.MD"},
        {"a b.c", "AB~1.C"},
        {"ab+cd.txt", "AB_CD~1.TXT"},
        {"averyveryverylongname", "AVERYV~1"},
        {"notes", "NOTES"},
        {"readme.MD", "README~1.MD"},  // the same name in other case gets an alias
        {"subdir", "SUBDIR"},
        {"x.tar.gz", "XTAR~1.GZ"},
    };
    EXPECT_EQ(seen, expected);
}

// One entry's DOS name, asked for alone, is the one the whole listing gives it: an earlier
// entry of the same name in other case takes the name only when the listing shows it (a FIFO
// does not), and a name the directory does not list has none.
TEST_F(HostDir, OneEntrysDosNameIsTheListingsOne) {
    for (auto f : {"README.md", "readme.MD", "Notes", "fifo.txt", "x.tar.gz", "longername.text"})
        file(f);
    ASSERT_EQ(mkfifo((root_ + "/FIFO.TXT").c_str(), 0600), 0);
    std::filesystem::create_directory(root_ + "/Sub");
    std::filesystem::create_directory(root_ + "/sub");
    for (auto &e : listDirectory(root_))
        EXPECT_EQ(dosNameIn(root_, e.host).value_or("(none)"), e.dosName) << e.host;
    EXPECT_EQ(dosNameIn(root_, "fifo.txt").value_or("(none)"), "FIFO.TXT");
    EXPECT_EQ(dosNameIn(root_, "readme.MD").value_or("(none)"), "README~1.MD");
    EXPECT_FALSE(dosNameIn(root_, "FIFO.TXT"));
    EXPECT_FALSE(dosNameIn(root_, "missing"));
    EXPECT_FALSE(dosNameIn(root_ + "/nowhere", "Notes"));
}

TEST_F(HostDir, AliasesOfAManyFileDirectoryAreNumberedInHostOrder) {
    // 1,200 long names of one beginning, so that the numbers run past ~9, ~99 and ~999 and the
    // base is cut shorter each time; files already named as some of those aliases would be;
    // and long names of another sixth character, whose aliases from ~10 on are the same as
    // the first kind's.
    char name[32];
    for (int i = 0; i < 1200; ++i) {
        std::snprintf(name, sizeof name, "report_%04d.txt", i);
        file(name);
    }
    for (int i = 0; i < 12; ++i) {
        std::snprintf(name, sizeof name, "reporx_%02d.txt", i);
        file(name);
    }
    for (auto f : {"REPORT~2.TXT", "repor~12.txt", "REPO~150.TXT", "report_long.log"}) file(f);
    std::map<std::string, std::string> dosOf;
    std::set<std::string> names;
    for (auto &e : listDirectory(root_)) {
        dosOf[e.host] = e.dosName;
        EXPECT_TRUE(names.insert(e.dosName).second) << "two files are " << e.dosName;
    }
    ASSERT_EQ(dosOf.size(), 1216u);
    struct Case {
        const char *host, *dos;
    } cases[] = {
        {"REPORT~2.TXT", "REPORT~2.TXT"},    {"REPO~150.TXT", "REPO~150.TXT"},
        {"repor~12.txt", "REPOR~12.TXT"},    {"report_0000.txt", "REPORT~1.TXT"},
        {"report_0001.txt", "REPORT~3.TXT"}, {"report_0007.txt", "REPORT~9.TXT"},
        {"report_0008.txt", "REPOR~10.TXT"}, {"report_0009.txt", "REPOR~11.TXT"},
        {"report_0010.txt", "REPOR~13.TXT"}, {"report_0096.txt", "REPOR~99.TXT"},
        {"report_0097.txt", "REPO~100.TXT"}, {"report_0146.txt", "REPO~149.TXT"},
        {"report_0147.txt", "REPO~151.TXT"}, {"report_0995.txt", "REPO~999.TXT"},
        {"report_0996.txt", "REP~1000.TXT"}, {"report_1199.txt", "REP~1203.TXT"},
        {"report_long.log", "REPORT~1.LOG"}, {"reporx_00.txt", "REPORX~1.TXT"},
        {"reporx_08.txt", "REPORX~9.TXT"},   {"reporx_09.txt", "REP~1204.TXT"},
        {"reporx_11.txt", "REP~1206.TXT"},
    };
    for (const auto &c : cases) EXPECT_EQ(dosOf[c.host], c.dos) << c.host;
}

TEST(Wildcards, MatchAsDosMatches) {
    struct Case {
        const char *pattern, *name;
        bool match;
    } cases[] = {
        {"*.*", "README.MD", true},     {"*.*", "NOTES", true},
        {"*", "NOTES", true},           {"*", "README.MD", false},
        {"*.MD", "README.MD", true},    {"*.md", "README.MD", true},
        {"R*.M?", "README.MD", true},   {"R*.M?", "README.M", true},
        {"READ?.MD", "README.MD", false}, {"README?.MD", "README.MD", true},
        {"???.BAT", "GO.BAT", true},    {"???.BAT", "GOGO.BAT", false},
        {"A*B.TXT", "AXYZ.TXT", true},  // what follows '*' in a half is not looked at
        {"*.", "NOTES", true},          {"*.", "README.MD", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(HostDir, DosPathsAreReadAgainstTheDrivesAndFoundThroughDosNames) {
    std::filesystem::create_directories(root_ + "/c/Long Directory/inner");
    std::filesystem::create_directory(root_ + "/d");
    file("c/Long Directory/inner/File.txt");
    Drives drives;
    drives.add('C', root_ + "/c");
    drives.add('D', root_ + "/d");
    std::string error;
    drives.setCurrentDir(*drives.parse("LONGDI~1", &error));
    struct Case {
        const char *typed;
        std::string dos, host;
        bool exists;
    } cases[] = {
        {"inner\\file.txt", "C:\\LONGDI~1\\INNER\\FILE.TXT",
         root_ + "/c/Long Directory/inner/File.txt", true},
        {"..\\longdi~1\\.\\INNER", "C:\\LONGDI~1\\INNER", root_ + "/c/Long Directory/inner", true},
        {"\\", "C:\\", root_ + "/c", true},
        {"..\\..\\..", "C:\\", root_ + "/c", true},
        {"d:new.txt", "D:\\NEW.TXT", root_ + "/d/new.txt", false},
        {"C:\\LONGDI~1\\longfilename.text", "C:\\LONGDI~1\\LONGFILE.TEX",
         root_ + "/c/Long Directory/longfile.tex", false},
    };
    for (const auto &c : cases) {
        auto found = drives.resolve(c.typed, &error);
        ASSERT_TRUE(found) << c.typed << ": " << error;
        EXPECT_EQ(found->dos.text(), c.dos) << c.typed;
        EXPECT_EQ(found->host, c.host) << c.typed;
        EXPECT_EQ(found->exists, c.exists) << c.typed;
    }
    EXPECT_FALSE(drives.resolve("nosuch\\file.txt", &error));
    EXPECT_EQ(error, "Path not found");
    EXPECT_FALSE(drives.resolve("inner\\file.txt\\x", &error));
    EXPECT_EQ(error, "Path not found");
    EXPECT_FALSE(drives.resolve("q:\\x", &error));
    EXPECT_EQ(error, "Invalid drive");
}

TEST_F(HostDir, HostPathsGetTheDosPathOfTheNearestDriveByDosNames) {
    std::filesystem::create_directories(root_ + "/c/Long Directory/bin");
    file("c/Long Directory/bin/Tool.exe");
    file("c/Long Directory/bin/relayhub");
    std::filesystem::create_directory_symlink(root_ + "/c/Long Directory", root_ + "/link");
    Drives drives;
    drives.add('C', root_ + "/c");
    drives.add('S', root_ + "/c/Long Directory/bin/");
    struct Case {
        std::string host;
        std::optional<std::string> dos;
    } cases[] = {
        {root_ + "/c", "C:\\"},
        {root_ + "/c/Long Directory", "C:\\LONGDI~1"},
        // A file under two drives is on the one whose root is nearest.
        {root_ + "/c/Long Directory/bin/relayhub", "S:\\RELAYHUB"},
        {root_ + "/c/Long Directory/bin/Tool.exe", "S:\\TOOL.EXE"},
        {root_ + "/link/bin/../bin/relayhub", "S:\\RELAYHUB"},  // links and ".." first
        {root_ + "/c/new.txt", "C:\\NEW.TXT"},  // not made yet, a DOS name
        {root_ + "/c/not made yet.txt", std::nullopt},
        {root_ + "/c/nodir/new.txt", std::nullopt},
        {root_ + "/cc", std::nullopt},  // beside a root, not under it
        {"/", std::nullopt},
    };
    for (const auto &c : cases) {
        auto dos = drives.dosPathOf(c.host);
        EXPECT_EQ(dos ? std::optional<std::string>(dos->text()) : std::nullopt, c.dos) << c.host;
    }
    ASSERT_TRUE(drives.enter(root_ + "/c/Long Directory/bin"));
    EXPECT_EQ(drives.currentDir().text(), "S:\\");
    ASSERT_TRUE(drives.enter(root_ + "/c/Long Directory"));
    EXPECT_EQ(drives.currentDir().text(), "C:\\LONGDI~1");
    EXPECT_FALSE(drives.enter("/"));
    EXPECT_EQ(drives.currentDir().text(), "C:\\LONGDI~1");
}

}  // namespace
