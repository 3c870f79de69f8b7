// A batch file's lines and parameters.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "temp_dir.h"

#include "batch.h"
#include "drives.h"

namespace {

using namespace command;

// Gives a test a directory of its own on the host, where file() writes batch files to be loaded by
// their host path.
class HostDir : public ::testing::Test {
  protected:
    void file(const std::string &rel, const std::string &text = "") {
        std::ofstream(root_ + "/" + rel) << text;
    }
    const testing_support::TempDir tmp_{"command_names_test"};
    const std::string root_ = tmp_.str();
};

TEST_F(HostDir, BatchLinesEndAtLfOrCrLfAndAtCtrlZ) {
    file("t.bat", "@echo off\r\necho one\ncall x\r\n\r\nlast\r\n\x1a" "garbage\r\n");
    // "T" becomes params[0]. The tail is split at spaces, commas, semicolons and equals signs, and
    // the double space before e yields no empty parameter.
    auto b = BatchFile::load(root_ + "/t.bat", "T", " a,b;c=d  e");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->lines, (std::vector<std::string>{"@echo off", "echo one", "call x", "", "last"}));
    EXPECT_EQ(b->params, (std::vector<std::string>{"T", "a", "b", "c", "d", "e"}));
}

TEST(Batch, ParametersAndVariablesAreFilledIn) {
    BatchFile b;
    b.params = {"GO", "one", "two"};
    // Stands in for the environment: NOTSET gets nullopt, which expand() turns into nothing, so
    // [%NOTSET%] becomes [].
    auto env = [](const std::string &n) -> std::optional<std::string> {
        if (n == "NAME" || n == "name") return std::string("value");
        return std::nullopt;
    };
    struct Case {
        const char *line, *expanded;
    } cases[] = {
        {"echo %0 %1 %2 %3.", "echo GO one two ."},
        {"echo %name% [%NOTSET%]", "echo value []"},
        {"echo 100%% sure", "echo 100% sure"},
        {"for %%f in (a) do echo %%f", "for %f in (a) do echo %f"},
        {"echo 50% off", "echo 50 off"},  // a % that closes nothing is dropped
        {"echo end%", "echo end"},
    };
    for (const auto &c : cases) EXPECT_EQ(b.expand(c.line, env), c.expanded) << c.line;
    // With shift 1, %0 reads params[1] and %1 reads params[2]. %2 would be index 3, past the end,
    // so it expands to nothing and the space before it stays.
    b.shift = 1;
    EXPECT_EQ(b.expand("%0 %1 %2", env), "one two ");
}

}  // namespace
