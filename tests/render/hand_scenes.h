// Scenes made by hand for the renderer's tests, and the dialog font as FreeType itself renders
// it, to hold what is drawn against.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "draw.h"
#include "font.h"

namespace render::test {

// The dialog font as FreeType itself renders it, without the renderer's glyph cache.
class FreeTypeFont {
  public:
    explicit FreeTypeFont(const std::string &path) {
        EXPECT_EQ(FT_Init_FreeType(&lib_), 0);
        EXPECT_EQ(FT_New_Face(lib_, path.c_str(), 0, &face_), 0) << path;
        FT_Select_Size(face_, 0);
        FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
        // Windows' height of a font: its bounding box, over every character it has.
        for (int c = 0x20; c < 0x100; ++c) {
            if (FT_Load_Char(face_, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
                continue;
            ascent_ = std::max(ascent_, face_->glyph->bitmap_top);
            descent_ = std::max(
                descent_, static_cast<int>(face_->glyph->bitmap.rows) - face_->glyph->bitmap_top);
        }
    }
    ~FreeTypeFont() {
        FT_Done_Face(face_);
        FT_Done_FreeType(lib_);
    }
    int ascent() const { return ascent_; }
    int height() const { return ascent_ + descent_; }
    int advance(char c) {
        FT_Load_Char(face_, static_cast<unsigned char>(c), FT_LOAD_DEFAULT);
        return static_cast<int>(face_->glyph->advance.x >> 6);
    }
    // Windows' dialog base units: the average width of the 52 letters, and the height.
    BaseUnits baseUnits() {
        int sum = 0;
        for (char c = 'a'; c <= 'z'; ++c)
            sum += advance(c) + advance(static_cast<char>(c - 'a' + 'A'));
        return {(sum + 26) / 52, height()};
    }
    // The pixels a text sets with its cell's top-left corner at (x, y).
    std::set<std::pair<int, int>> pixels(const std::string &text, int x, int y) {
        std::set<std::pair<int, int>> out;
        for (char c : text) {
            FT_Load_Char(face_, static_cast<unsigned char>(c),
                         FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
            const FT_Bitmap &b = face_->glyph->bitmap;
            for (unsigned r = 0; r < b.rows; ++r)
                for (unsigned col = 0; col < b.width; ++col)
                    if ((b.buffer[r * b.pitch + col / 8] >> (7 - col % 8)) & 1)
                        out.insert({x + face_->glyph->bitmap_left + static_cast<int>(col),
                                    y + ascent() - face_->glyph->bitmap_top + static_cast<int>(r)});
            x += static_cast<int>(face_->glyph->advance.x >> 6);
        }
        return out;
    }
    int width(const std::string &text) {
        int w = 0;
        for (char c : text) w += advance(c);
        return w;
    }

  private:
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    int ascent_ = 0, descent_ = 0;
};

inline Element control(uint16_t handle, int id, Kind kind, const std::string &title, Rect du) {
    Element e;
    e.handle = handle;
    e.id = id;
    e.kind = kind;
    e.title = title;
    e.du = du;
    e.style = WS_CHILD;
    return e;
}

// RELAYHUB's Options dialog as its template lays it out.
inline Element optionsDialog() {
    Element d;
    d.handle = 0x2004;
    d.kind = Kind::Dialog;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.title = "RelayHub Options";
    d.rect = {145, 128, 0, 0};
    d.du = Rect{97, 79, 231, 95};
    d.fontFace = "Helv";
    d.fontPoints = 8;
    d.active = true;
    d.children = {
        control(0x2008, -1, Kind::GroupBox, "When Windows starts, ", {9, 5, 152, 30}),
        control(0x200C, -1, Kind::GroupBox, "When RelayHub starts, ", {9, 38, 152, 30}),
        control(0x2010, 301, Kind::CheckBox, "&Start RelayHub automatically", {15, 17, 131, 12}),
        control(0x2014, 302, Kind::CheckBox, "&Hide automatically", {15, 50, 93, 12}),
        control(0x2018, 303, Kind::PushButton, "&Install RelayHub in Program Manager",
                {9, 74, 152, 17}),
        control(0x201C, 1, Kind::DefPushButton, "&OK", {171, 9, 49, 17}),
        control(0x2020, 2, Kind::PushButton, "C&ancel", {171, 28, 49, 17}),
    };
    return d;
}

}  // namespace render::test
