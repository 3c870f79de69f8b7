// mkico: turns a text drawing into a Windows icon file (.ico) with one image of 32 by 32 pixels in
// 16 colours: a BITMAPINFOHEADER (height 64: the colour bitmap and the AND mask), the 16 standard
// VGA colours as its palette, 4 bits a pixel, bottom row first.
//
//     mkico DRAWING.txt OUTPUT.ico
//
// The drawing is 32 lines of 32 characters, one a pixel; lines that start with ';' are comments.
//   .  transparent (set in the AND mask)
//   #  black      r dark red    g dark green    y dark yellow   b dark blue   m dark magenta
//   c  dark cyan  l light grey  d dark grey     R red           G green       Y yellow
//   B  blue       M magenta     C cyan          W white
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "write_file.h"

namespace {

constexpr int kSize = 32;

struct Colour {
    char symbol;
    uint8_t red, green, blue;
};

// In palette order: the colours of the standard VGA palette as Windows numbers them.
constexpr std::array<Colour, 16> kPalette = {{
    {'#', 0x00, 0x00, 0x00},
    {'r', 0x80, 0x00, 0x00},
    {'g', 0x00, 0x80, 0x00},
    {'y', 0x80, 0x80, 0x00},
    {'b', 0x00, 0x00, 0x80},
    {'m', 0x80, 0x00, 0x80},
    {'c', 0x00, 0x80, 0x80},
    {'l', 0xC0, 0xC0, 0xC0},
    {'d', 0x80, 0x80, 0x80},
    {'R', 0xFF, 0x00, 0x00},
    {'G', 0x00, 0xFF, 0x00},
    {'Y', 0xFF, 0xFF, 0x00},
    {'B', 0x00, 0x00, 0xFF},
    {'M', 0xFF, 0x00, 0xFF},
    {'C', 0x00, 0xFF, 0xFF},
    {'W', 0xFF, 0xFF, 0xFF},
}};

constexpr char kTransparent = '.';

void put16(std::vector<uint8_t> &out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t> &out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The icon file for the drawing's rows (top row first).
std::vector<uint8_t> makeIcon(const std::vector<std::string> &rows) {
    constexpr uint32_t kXorBytes = kSize * kSize / 2;  // 4 bits a pixel; rows are DWORD multiples
    constexpr uint32_t kAndBytes = kSize * kSize / 8;
    constexpr uint32_t kImageBytes = 40 + 16 * 4 + kXorBytes + kAndBytes;

    std::vector<uint8_t> out;
    // ICONDIR and its one ICONDIRENTRY.
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out.push_back(kSize);
    out.push_back(kSize);
    out.push_back(16);
    out.push_back(0);
    put16(out, 1);  // planes
    put16(out, 4);  // bits a pixel
    put32(out, kImageBytes);
    put32(out, 6 + 16);
    // BITMAPINFOHEADER.
    put32(out, 40);
    put32(out, kSize);
    put32(out, kSize * 2);
    put16(out, 1);
    put16(out, 4);
    put32(out, 0);  // BI_RGB
    put32(out, kXorBytes + kAndBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 16);
    put32(out, 0);
    for (const Colour &c : kPalette) {
        out.push_back(c.blue);
        out.push_back(c.green);
        out.push_back(c.red);
        out.push_back(0);
    }
    auto index = [](char symbol) {
        for (size_t i = 0; i < kPalette.size(); ++i) {
            if (kPalette[i].symbol == symbol) return static_cast<uint8_t>(i);
        }
        return uint8_t(0);  // transparent: black under a set mask bit leaves the screen as it is
    };
    for (int y = kSize - 1; y >= 0; --y) {
        for (int x = 0; x < kSize; x += 2) {
            out.push_back(static_cast<uint8_t>(index(rows[y][x]) << 4 | index(rows[y][x + 1])));
        }
    }
    for (int y = kSize - 1; y >= 0; --y) {
        for (int x = 0; x < kSize; x += 8) {
            uint8_t bits = 0;
            for (int i = 0; i < 8; ++i) {
                if (rows[y][x + i] == kTransparent) bits |= static_cast<uint8_t>(0x80 >> i);
            }
            out.push_back(bits);
        }
    }
    return out;
}

bool known(char symbol) {
    if (symbol == kTransparent) return true;
    for (const Colour &c : kPalette) {
        if (c.symbol == symbol) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkico DRAWING.txt OUTPUT.ico\n");
        return 2;
    }
    const std::string input = argv[1], output = argv[2];
    std::ifstream in(input);
    if (!in) {
        std::perror(input.c_str());
        return 1;
    }
    std::vector<std::string> rows;
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string &what) {
        std::fprintf(stderr, "%s:%d: %s\n", input.c_str(), lineNo, what.c_str());
        return 1;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with(';')) continue;
        if (rows.size() == kSize) {
            if (line.empty()) continue;
            return fail("more than " + std::to_string(kSize) + " rows");
        }
        if (line.size() != kSize) {
            return fail("a row has " + std::to_string(kSize) + " pixels, this one " +
                        std::to_string(line.size()));
        }
        for (size_t x = 0; x < line.size(); ++x) {
            if (!known(line[x])) {
                return fail("unknown colour '" + std::string(1, line[x]) + "' in column " +
                            std::to_string(x + 1));
            }
        }
        rows.push_back(line);
    }
    if (rows.size() != kSize) {
        return fail("the drawing has " + std::to_string(rows.size()) + " rows, not " +
                    std::to_string(kSize));
    }
    std::vector<uint8_t> icon = makeIcon(rows);
    std::string_view bytes(reinterpret_cast<const char *>(icon.data()), icon.size());
    if (!common::writeFileWhole(output, bytes)) {
        std::fprintf(stderr, "mkico: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
