// The arguments a host program gets from the prompt: the tail split as a DOS user means it,
// and DOS paths made the host paths they name.
#include "host_words.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.h"

namespace {

using dosfs::Drives;
using dosfs::hostArguments;
using dosfs::splitHostWords;

using Words = std::vector<std::string>;

TEST(HostWords, QuotesGroupAndAreRemovedBlanksSeparate) {
    struct Case {
        const char *tail;
        Words words;
    } cases[] = {
        {" menu RelayHub \"RelayHub &Options...\"", {"menu", "RelayHub", "RelayHub &Options..."}},
        {"  one\ttwo  ", {"one", "two"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"\"\" x \"\"", {"", "x", ""}},
        {"\"unclosed quote  runs on", {"unclosed quote  runs on"}},
        {"C:\\DIR\\ \"D:\\A B\\\"", {"C:\\DIR\\", "D:\\A B\\"}},  // a backslash is no escape
        {"", {}},
        {"   ", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(splitHostWords(c.tail), c.words) << c.tail;
}

class HostPaths : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(root_ + "/c/Long Directory");
        std::filesystem::create_directories(root_ + "/c/sub");
        std::filesystem::create_directories(root_ + "/d");
        std::ofstream(root_ + "/c/sub/File.txt") << "x";
        std::ofstream(root_ + "/c/sub/Long Name.txt") << "x";
        std::ofstream(root_ + "/c/notes") << "x";
        std::ofstream(root_ + "/d/WIN.INI") << "x";
        drives_.add('C', root_ + "/c");
        drives_.add('D', root_ + "/d");
        std::string error;
        drives_.setCurrentDir(*drives_.parse("C:\\SUB", &error));
    }
    const testing_support::TempDir tmp_{"command_host_arguments_test"};
    const std::string root_ = tmp_.str();
    Drives drives_;
};

TEST_F(HostPaths, DosPathsOnADriveBecomeHostPaths) {
    const std::string c = root_ + "/c", d = root_ + "/d";
    struct Case {
        std::string tail;
        Words args;
    } cases[] = {
        // With a drive letter: whether it exists or not, new parts lower-cased.
        {"shot C:\\SHOT.PNG", {"shot", c + "/shot.png"}},
        {"D:\\WIN.INI d:\\win.ini", {d + "/WIN.INI", d + "/WIN.INI"}},
        {"C:\\LONGDI~1\\NEW\\X.TXT", {c + "/Long Directory/new/x.txt"}},
        {"C:\\ C: C:FILE.TXT", {c, c + "/sub", c + "/sub/File.txt"}},
        {"\"C:\\SUB\\FILE.TXT\"", {c + "/sub/File.txt"}},
        // A drive there is none of, and a file on the way, stay as typed.
        {"Q:\\X.PNG C:\\SUB\\FILE.TXT\\X", {"Q:\\X.PNG", "C:\\SUB\\FILE.TXT\\X"}},
        // Without a drive: only with a backslash, and only what exists.
        {"..\\NOTES \\SUB\\FILE.TXT .\\FILE.TXT",
         {c + "/notes", c + "/sub/File.txt", c + "/sub/File.txt"}},
        {"\\n NEW\\X.TXT a\\.b", {"\\n", "NEW\\X.TXT", "a\\.b"}},
        {"FILE.TXT RelayHub /x -v http://h/x", {"FILE.TXT", "RelayHub", "/x", "-v", "http://h/x"}},
        // An alias stands for its host name; a name with a ~ that is none stays.
        {"..\\LONGDI~1 LONGDI~1 ~1 A~1.TXT", {c + "/Long Directory", "LONGDI~1", "~1", "A~1.TXT"}},
        {"LONGNA~1.TXT longna~1.txt", {c + "/sub/Long Name.txt", c + "/sub/Long Name.txt"}},
    };
    for (const auto &cs : cases) EXPECT_EQ(hostArguments(cs.tail, drives_), cs.args) << cs.tail;
}

}  // namespace
