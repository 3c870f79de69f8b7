// Text through FreeType from the X11 bitmap fonts Debian ships (xfonts-75dpi): Helvetica for the
// 8-point Helv of dialog boxes, bold Helvetica for the system font of captions, menus and
// buttons. Text is Windows' ANSI character set, which for the letters drawn here is Latin-1.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"

namespace render {

// A font's dialog base units: a dialog unit is x/4 pixels across and y/8 pixels down.
struct BaseUnits {
    int x = 0, y = 0;
    bool operator==(const BaseUnits &) const = default;
};

class Font {
  public:
    // Loads the bitmap font file at `path` (a .pcf.gz, or anything FreeType opens) in its first
    // (for bitmap fonts, only) size. A cell shorter than `cellHeight` gets the missing rows as
    // leading above the glyphs. Throws std::runtime_error naming the file and the failure.
    // With `codePoints`, the glyph of each byte is the font's for that Unicode character, the
    // control range's included (a font of a code page other than Latin-1).
    explicit Font(const std::string &path, int cellHeight = 0,
                  const std::array<char32_t, 256> *codePoints = nullptr);
    ~Font();
    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;

    const std::string &path() const { return path_; }
    // The text's cell: the font's bounding box, its top ascent() above the baseline, as
    // Windows counts a font's height (the room for accents above capitals included).
    int ascent() const { return ascent_; }
    int height() const { return height_; }
    // The font's average character width as Windows counts it for dialogs: the mean advance of
    // the 52 letters, rounded.
    int averageWidth() const { return averageWidth_; }
    BaseUnits baseUnits() const { return {averageWidth_, height_}; }

    int advance(unsigned char c) const { return glyph(c).advance; }
    int width(std::string_view text) const;
    // Draws text with its cell's top at y; returns the x after it.
    int draw(Canvas &canvas, int x, int y, std::string_view text, uint8_t colour) const;

    // A glyph's coverage: 1 where the font sets the pixel.
    struct Glyph {
        int advance = 0, left = 0, top = 0, width = 0, rows = 0;
        std::vector<uint8_t> bits;  // width*rows
    };
    const Glyph &glyph(unsigned char c) const;

  private:
    std::string path_;
    int ascent_ = 0, height_ = 0, averageWidth_ = 0;
    std::array<Glyph, 256> glyphs_;
};

// The fonts the screen is drawn with, found among the bitmap fonts installed. The directories
// searched are $RELAY_FONT_DIR (when set), then Debian's X11 75 dpi and 100 dpi font
// directories; in each, Helvetica of the size whose pixel height is nearest the one wanted.
struct Fonts {
    std::unique_ptr<Font> system;  // bold: captions, menus, buttons of windows, icon titles
    std::unique_ptr<Font> dialog;  // 8-point Helv of dialog boxes and message boxes

    // Throws std::runtime_error listing what was looked for, and where, when a font is missing.
    static const Fonts &get();
    // Bold and large: the signs drawn on message box icons.
    static const Font &signs();
    // The font a dialog's template names, for its text: of the family standing in for the face
    // (Courier, Tms Rmn, Helv), the size nearest `points` on a 96 dpi display; 8-point Helv is
    // `dialog`. nullptr for another face, or a family that is not installed.
    static const Font *named(std::string_view face, int points);
    // The fixed 8x16 font a DOS machine's text screen is shown in, code page 437's 256
    // characters (ter-u16n_unicode of Terminus, xfonts-terminus, through the code page's table
    // of Unicode characters; without it, 8x16 of the X11 misc fonts, xfonts-base, whose bytes
    // are Latin-1). Throws std::runtime_error saying what is missing.
    static const Font &textScreen();
};

// The font file of the X11 bitmap font family `family` ("helv") in weight `weight` ("R", "B")
// whose pixel size is nearest `pixels`, searched in `dirs` in order; "" when none is there.
std::string findBitmapFont(const std::vector<std::string> &dirs, const std::string &family,
                           const std::string &weight, int pixels);

}  // namespace render
