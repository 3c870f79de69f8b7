/*
 * Turns bitmap fonts into tables of 256 glyphs through FreeType, and measures and draws text from
 * those tables. The Font constructor does all the work with FreeType; width and draw only read
 * what it stored. findBitmapFont picks a file by family, weight and pixel size, and Fonts keeps
 * the loaded fonts in static storage, so what it hands out lasts for the life of the program.
 * Loading happens at first use, under a once flag or a mutex. A missing standard font throws an
 * error naming the package to install, while a face asked for by name gives null when nothing
 * matches.
 */
#include "font.h"

#include "code_page_437.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

#include "text_helpers.h"

namespace render {

namespace {

// FreeType can be built without its error texts and then returns null here, so the number stands
// in.
std::string ftError(FT_Error e) {
    const char *s = FT_Error_String(e);
    return s ? s : "FreeType error " + std::to_string(e);
}

}  // namespace

// codePoints maps each character code to the Unicode value to load; without it the code itself is
// used. cellHeight is a least height, and 0 leaves the font at its own.
Font::Font(const std::string &path, int cellHeight, const std::array<char32_t, 256> *codePoints)
    : path_(path) {
    FT_Library lib = nullptr;
    if (FT_Error e = FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType: " + ftError(e));
    // Every glyph is rendered now, so that neither library nor face outlives the constructor.
    struct Release {
        FT_Library lib;
        FT_Face face = nullptr;
        // Runs on a normal return and on each throw below, and closes the face before the library
        // it belongs to.
        ~Release() {
            if (face) FT_Done_Face(face);
            FT_Done_FreeType(lib);
        }
    } release{lib};
    if (FT_Error e = FT_New_Face(lib, path.c_str(), 0, &release.face))
        throw std::runtime_error("cannot load the font " + path + ": " + ftError(e));
    FT_Face face = release.face;
    // A bitmap font has fixed sizes only, so its first one is taken; an outline font is set to 13
    // pixels.
    if (face->num_fixed_sizes > 0) {
        if (FT_Error e = FT_Select_Size(face, 0))
            throw std::runtime_error("font " + path + ": " + ftError(e));
    } else if (FT_Error e = FT_Set_Pixel_Sizes(face, 0, 13)) {
        throw std::runtime_error("font " + path + ": " + ftError(e));
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // FreeType gives these in 64ths of a pixel, so 704 becomes 11. The descender is negative below
    // the baseline, and its sign is turned to make descent a count of rows.
    int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    int descent = -static_cast<int>(face->size->metrics.descender >> 6);

    for (int c = 0; c < 256; ++c) {
        Glyph &g = glyphs_[c];
        const FT_ULong code = codePoints ? static_cast<FT_ULong>((*codePoints)[c])
                                         : static_cast<FT_ULong>(c);
        // A skipped code keeps an advance of 0, which marks it for the '?' put in further down.
        // Without a table, the control codes below 0x20 are left out of that too and stay empty,
        // with no width.
        if ((!codePoints && c < 0x20) ||
            FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO))
            continue;
        FT_GlyphSlot s = face->glyph;
        g.advance = static_cast<int>(s->advance.x >> 6);
        g.left = s->bitmap_left;
        g.top = s->bitmap_top;
        g.width = static_cast<int>(s->bitmap.width);
        g.rows = static_cast<int>(s->bitmap.rows);
        // Both grow to take in the tallest and deepest glyph: 12 rows with a top of 9 reach 3 rows
        // below the baseline.
        ascent = std::max(ascent, g.top);
        descent = std::max(descent, g.rows - g.top);
        g.bits.assign(static_cast<size_t>(g.width) * g.rows, 0);
        for (int y = 0; y < g.rows; ++y) {
            // Rows may be padded, so the step from one to the next is the pitch and not the width.
            const unsigned char *row = s->bitmap.buffer + y * s->bitmap.pitch;
            for (int x = 0; x < g.width; ++x) {
                // Monochrome rows pack eight pixels to a byte, the leftmost in the high bit: pixel
                // 10 is bit 5 of byte 1. Other bitmaps are read as a byte a pixel and count as set
                // from 128 up.
                bool on = s->bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                              ? (row[x / 8] >> (7 - x % 8)) & 1
                              : row[x] >= 128;
                g.bits[static_cast<size_t>(y) * g.width + x] = on;
            }
        }
    }
    // The cell is the font's bounding box: the X font's ascent leaves out the accents above
    // capitals, which Windows counts in a font's height (its internal leading).
    ascent_ = ascent + std::max(0, cellHeight - (ascent + descent));
    // Rows added to reach cellHeight have gone above the baseline: an ascent of 12 and a descent
    // of 3 in a cell of 16 give 13 and a height of 16.
    height_ = ascent_ + descent;
    if (height_ <= 0)
        throw std::runtime_error("font " + path + " has no height (" + std::to_string(height_) +
                                 ")");
    // A character the font lacks is drawn as its default character would be: here, '?'.
    for (int c = codePoints ? 0 : 0x20; c < 256; ++c)
        if (glyphs_[c].advance == 0) glyphs_[c] = glyphs_['?'];
    // The mean advance of the 52 letters; adding 26 rounds it to the nearest pixel, so a sum of
    // 350 gives 7.
    int sum = 0;
    for (int c = 'a'; c <= 'z'; ++c) sum += glyphs_[c].advance + glyphs_[c - 'a' + 'A'].advance;
    averageWidth_ = (sum + 26) / 52;
}

Font::~Font() = default;

const Font::Glyph &Font::glyph(unsigned char c) const {
    return glyphs_[c];
}

// Counts each character as it stands, '&' included; text with mnemonics needs mnemonicWidth.
int Font::width(std::string_view text) const {
    int w = 0;
    for (unsigned char c : text) w += glyphs_[c].advance;
    return w;
}

// y is the top of the cell, not the baseline. Only set pixels are painted, so the background shows
// through, and the result is the x where further text would go on.
int Font::draw(Canvas &canvas, int x, int y, std::string_view text, uint8_t colour) const {
    const int baseline = y + ascent_;
    for (unsigned char c : text) {
        const Glyph &g = glyphs_[c];
        for (int gy = 0; gy < g.rows; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.bits[static_cast<size_t>(gy) * g.width + gx])
                    canvas.set(x + g.left + gx, baseline - g.top + gy, colour);
        x += g.advance;
    }
    return x;
}

// The order of dirs comes before closeness in size: the first directory with a matching name
// supplies the font, even if a later one holds a nearer size. An empty result means none matched.
std::string findBitmapFont(const std::vector<std::string> &dirs, const std::string &family,
                           const std::string &weight, int pixels) {
    namespace fs = std::filesystem;
    // The X11 names: helvR10.pcf.gz is Helvetica, regular, 10 points at the directory's
    // resolution; the sizes are read from the names and converted to pixels.
    for (const std::string &dir : dirs) {
        // With an error code, a directory that is missing or cannot be read is passed over instead
        // of throwing.
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        int dpi = dir.find("100dpi") != std::string::npos ? 100 : 75;
        std::string best;
        int bestDistance = 1 << 30;
        for (const auto &entry : fs::directory_iterator(dir, ec)) {
            std::string name = entry.path().filename().string();
            const std::string prefix = family + weight;
            if (name.rfind(prefix, 0) != 0) continue;
            size_t i = prefix.size();
            size_t j = i;
            while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j]))) ++j;
            // Digits must follow the prefix at once and the ending must come right after them, so
            // "helvBO12.pcf.gz" is not taken for weight "B".
            if (j == i || name.compare(j, std::string::npos, ".pcf.gz") != 0) continue;
            int points = std::atoi(name.substr(i, j - i).c_str());
            // At 75 dpi, 12 points are 12.5 pixels and round to 13, and 10 points round to 10. A
            // request for 12 bold pixels therefore finds helvB12, one pixel off.
            int px = static_cast<int>(std::lround(points * dpi / 72.0));
            int distance = std::abs(px - pixels);
            if (distance < bestDistance || (distance == bestDistance && name < best)) {
                bestDistance = distance;
                best = entry.path().string();
            }
        }
        if (!best.empty()) return best;
    }
    return "";
}

namespace {

// The rows of the VGA system font's cell.
constexpr int kSystemCell = 16;
// The rows of a DOS window's character cell.
constexpr int kTextCell = 16;

std::vector<std::string> fontDirs() {
    std::vector<std::string> dirs;
    // Put first so that its fonts win over the system's; an unset or empty variable adds nothing.
    if (const char *d = std::getenv("RELAY_FONT_DIR"); d && *d) dirs.push_back(d);
    dirs.push_back("/usr/share/fonts/X11/75dpi");
    dirs.push_back("/usr/share/fonts/X11/100dpi");
    return dirs;
}

// Wraps the search so that a failure lists the directories tried; what serves only that message.
std::unique_ptr<Font> loadHelvetica(const char *weight, int pixels, const char *what,
                                    int cellHeight = 0) {
    std::vector<std::string> dirs = fontDirs();
    std::string path = findBitmapFont(dirs, "helv", weight, pixels);
    if (path.empty()) {
        std::string where;
        for (auto &d : dirs) where += (where.empty() ? "" : ", ") + d;
        throw std::runtime_error(std::string("no bitmap font for the ") + what +
                                 " (Helvetica, helv" + weight + "*.pcf.gz) in " + where +
                                 ": install xfonts-75dpi");
    }
    return std::make_unique<Font>(path, cellHeight);
}

}  // namespace

const Fonts &Fonts::get() {
    static std::once_flag once;
    static Fonts fonts;
    // If a load throws, the flag stays unset: the caller gets the exception and the next call
    // tries again.
    std::call_once(once, [] {
        // At 75 dpi: helvB12 for the system font (VGA's is bold, in a cell of 16 rows, which
        // dialogs without a font of their own are laid out with; helvB12's box is a row short,
        // and gets it as leading), helvR10 for 8-point Helv on a 96 dpi display (10.7 pixels).
        fonts.system = loadHelvetica("B", 12, "system font", kSystemCell);
        fonts.dialog = loadHelvetica("R", 10, "dialog font");
    });
    if (!fonts.system) throw std::runtime_error("the screen's fonts could not be loaded");
    return fonts;
}

const Font &Fonts::signs() {
    // Loaded only when a message box needs it: helvB24 is the largest file of the three.
    static std::once_flag once;
    static std::unique_ptr<Font> font;
    // 25 pixels is what 24 points come to at 75 dpi.
    std::call_once(once, [] { font = loadHelvetica("B", 25, "message box signs"); });
    return *font;
}

const Font &Fonts::textScreen() {
    static std::once_flag once;
    static std::unique_ptr<Font> font;
    std::call_once(once, [] {
        std::vector<std::string> dirs;
        if (const char *d = std::getenv("RELAY_FONT_DIR"); d && *d) dirs.push_back(d);
        dirs.push_back("/usr/share/fonts/X11/misc");
        // The Unicode font is looked for in every directory before 8x16 is tried in any, and it
        // needs the code page table to find its glyphs. The second font is loaded without one.
        for (const std::string &dir : dirs) {
            std::error_code ec;
            const std::string path = dir + "/ter-u16n_unicode.pcf.gz";
            if (std::filesystem::is_regular_file(path, ec)) {
                font = std::make_unique<Font>(path, kTextCell, &codePage437());
                return;
            }
        }
        for (const std::string &dir : dirs) {
            std::error_code ec;
            const std::string path = dir + "/8x16.pcf.gz";
            if (std::filesystem::is_regular_file(path, ec)) {
                font = std::make_unique<Font>(path, kTextCell);
                return;
            }
        }
    });
    // A search that finds nothing still completes the once flag, so later calls come straight here
    // and throw without looking again.
    if (!font) {
        std::string where;
        for (const char *d : {static_cast<const char *>(std::getenv("RELAY_FONT_DIR")),
                              "/usr/share/fonts/X11/misc"})
            if (d && *d) where += (where.empty() ? "" : ", ") + std::string(d);
        throw std::runtime_error("no bitmap font for DOS windows (ter-u16n_unicode.pcf.gz or "
                                 "8x16.pcf.gz) in " + where + ": install xfonts-terminus");
    }
    return *font;
}

// Null stands for an unknown face, a size of zero or less, or no matching file. Face names are
// compared without regard to case.
const Font *Fonts::named(std::string_view face, int points) {
    static constexpr std::pair<std::string_view, const char *> families[] = {
        {"Courier", "cour"}, {"Tms Rmn", "tim"}, {"Helv", "helv"}};
    const char *family = nullptr;
    for (auto &[name, x11] : families)
        if (common::equalsIgnoreCase(face, name)) family = x11;
    if (!family || points <= 0) return nullptr;
    const Fonts &base = get();
    // Points are converted at 96 dpi, so 8 points ask for 11 pixels.
    std::string path =
        findBitmapFont(fontDirs(), family, "R", static_cast<int>(std::lround(points * 96 / 72.0)));
    if (path.empty()) return nullptr;
    // The dialog font is already loaded, so it is shared and not read a second time.
    if (path == base.dialog->path()) return base.dialog.get();
    // Loaded once each, as dialogs name them; kept for the program's life.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Font>> loaded;
    std::lock_guard lock(mutex);
    // The key is the path, so sizes that come down to one file share a Font. If loading throws,
    // the entry stays null and the next call tries again.
    std::unique_ptr<Font> &font = loaded[path];
    if (!font) font = std::make_unique<Font>(path);
    return font.get();
}

}  // namespace render
