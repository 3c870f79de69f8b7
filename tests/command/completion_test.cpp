// What Tab completes at the prompt: the DOS names of a partly typed path's directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.h"

#include "completion.h"

namespace {

using namespace command;

TEST(Completion, APartlyTypedPathBecomesTheDosNamesItBeginsWith) {
    const testing_support::TempDir tmp{"command_completion_test"};
    std::string c = tmp / "c", d = tmp / "d";
    std::filesystem::create_directories(c + "/Sub Dir");
    std::filesystem::create_directories(d);
    for (auto f : {"c/README.md", "c/relay.bat", "c/CMakeLists.txt", "c/.hidden",
                   "c/Sub Dir/inner.txt", "d/WIN.INI"})
        std::ofstream(tmp / f) << "x";
    Drives drives;
    drives.add('C', c);
    drives.add('D', d);
    drives.select('C');

    struct Case {
        const char *word;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases = {
        {"rea", {"README.MD"}},
        {"RE", {"README.MD", "RELAY.BAT"}},
        {"cmake", {"CMAKEL~1.TXT"}},                // under its alias
        {"s", {"SUBDIR~1\\"}},                      // a directory ends in a backslash
        {"subdir~1\\", {"subdir~1\\INNER.TXT"}},    // the directory as typed
        {"\\subdir~1\\i", {"\\subdir~1\\INNER.TXT"}},
        {"d:", {"d:WIN.INI"}},                      // a drive's current directory
        {"D:\\w", {"D:\\WIN.INI"}},
        {".h", {}},                                 // hidden files are not seen
        {"r*", {}},                                 // no wildcards
        {"nosuch\\", {}},
        {"e:", {}},                                 // no such drive
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.word);
        EXPECT_EQ(completeFileName(drives, k.word), k.options);
    }
    // Everything of the directory for nothing typed, in the order DIR lists it.
    EXPECT_EQ(completeFileName(drives, "").size(), 4u);
}

}  // namespace
