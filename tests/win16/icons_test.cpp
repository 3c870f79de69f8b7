// RELAYHUB's icons: the committed .ico files are what mkico makes of their drawings.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "temp_dir.h"

namespace {

std::string readWhole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the tool through the shell, with its error stream joined to its output so that messages can
// be compared. The pipe is read to its end before pclose waits for the tool. The result is a wait
// status, not an exit code: 0 means a normal exit with code 0, while exit code 1 comes back as 256
// on Linux.
int mkico(const std::string &drawing, const std::string &icon, std::string *output) {
    FILE *pipe = popen((std::string(MKICO) + " " + drawing + " " + icon + " 2>&1").c_str(), "r");
    char buf[512];
    output->clear();
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) output->append(buf, n);
    return pclose(pipe);
}

TEST(Icons, CommittedIconsMatchTheirDrawings) {
    const testing_support::TempDir tmp("icons_test");
    for (std::string name : {"relayhub", "relayhbd"}) {
        const std::string made = tmp / (name + ".ico");
        std::string output;
        ASSERT_EQ(mkico(std::string(ICON_DIR) + "/" + name + ".txt", made, &output), 0) << output;
        const std::string committed = readWhole(std::string(ICON_DIR) + "/" + name + ".ico");
        // The 22 bytes are a 6-byte icon header and one 16-byte directory entry. The image takes
        // 744: 40 of header, 64 of palette, 512 of colour and 128 of mask.
        EXPECT_EQ(committed.size(), 22u + 744u) << name;
        // Comparing inside EXPECT_TRUE keeps binary contents out of the failure message.
        EXPECT_TRUE(readWhole(made) == committed)
            << name << ".ico is not made from " << name << ".txt: run mkico again";
    }
}

TEST(Icons, MkicoRefusesBadDrawings) {
    const testing_support::TempDir tmp("icons_test");
    const std::string row(32, '.');
    std::string rows;
    for (int i = 0; i < 32; ++i) rows += row + "\n";
    struct Case {
        std::string drawing;
        std::string error;
    };
    const Case cases[] = {
        {"; too short\n" + row + "\n", ":2: the drawing has 1 rows, not 32"},
        {rows + row + "\n", ":33: more than 32 rows"},
        {row + "..\n", ":1: a row has 32 pixels, this one 34"},
        {"; legend\n" + row.substr(0, 5) + "Z" + row.substr(6) + "\n",
         ":2: unknown colour 'Z' in column 6"},
    };
    for (const Case &c : cases) {
        const std::string drawing = tmp / "bad.txt";
        const std::string icon = tmp / "bad.ico";
        // Every case uses the same icon path, so an earlier file must be gone for the last check
        // to speak of this run.
        std::remove(icon.c_str());
        std::ofstream(drawing) << c.drawing;
        std::string output;
        EXPECT_NE(mkico(drawing, icon, &output), 0);
        EXPECT_EQ(output, drawing + c.error + "\n");
        EXPECT_FALSE(std::ifstream(icon)) << "no icon is written from a bad drawing";
    }
}

}  // namespace
