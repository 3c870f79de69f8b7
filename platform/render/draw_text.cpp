// Text as the controls and windows draw it: mnemonics underlined, lines broken to a width.
#include "draw.h"

namespace render {

// Measures what drawMnemonic draws, so both must treat '&' alike: it is skipped when a character
// follows, "&&" counts as one '&', and an '&' at the very end counts as itself.
int mnemonicWidth(const Font &font, std::string_view text) {
    int w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        w += font.advance(static_cast<unsigned char>(text[i]));
    }
    return w;
}

// Returns the distance advanced, which equals mnemonicWidth for the same text.
int drawMnemonic(Canvas &canvas, const Font &font, int x, int y, std::string_view text,
                 uint8_t colour) {
    const int x0 = x;
    for (size_t i = 0; i < text.size(); ++i) {
        bool underline = false;
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            underline = text[i] != '&';
        }
        unsigned char ch = static_cast<unsigned char>(text[i]);
        font.draw(canvas, x, y, std::string_view(&text[i], 1), colour);
        // The line leaves one blank row under the baseline, clear of the letter's foot.
        if (underline) canvas.hline(x, y + font.ascent() + 1, font.advance(ch), colour);
        x += font.advance(ch);
    }
    return x - x0;
}

// Fills lines greedily, paragraph by paragraph. Empty text gives one empty line, and a newline at
// the end adds another.
std::vector<std::string> wrapText(const Font &font, std::string_view text, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view raw = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // Tabs stop every eight characters, as DrawText expands them.
        std::string expanded;
        for (char ch : raw) {
            if (ch != '\t') {
                expanded += ch;
                continue;
            }
            // A tab adds at least one blank: after 2 characters it fills up to 8, after 8 up to
            // 16.
            do expanded += ' ';
            while (expanded.size() % 8);
        }
        std::string_view para = expanded;
        // Break the paragraph at blanks, or within a word too long for a line.
        std::string line;
        size_t i = 0;
        if (para.empty()) lines.emplace_back();
        while (i < para.size()) {
            size_t j = para.find(' ', i);
            // The word keeps the blank after it, but the width is tested without trailing blanks,
            // so a blank at the margin does not push its word to the next line.
            std::string_view word =
                para.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i + 1);
            std::string candidate = line + std::string(word);
            std::string_view trimmed(candidate);
            while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
            if (mnemonicWidth(font, trimmed) <= width || line.empty()) {
                if (line.empty() && mnemonicWidth(font, trimmed) > width) {
                    // A word longer than the line: as much of it as fits.
                    size_t n = 1;
                    // Starting from one character keeps the loop moving even when width is less
                    // than a single letter.
                    while (n < word.size() && mnemonicWidth(font, word.substr(0, n + 1)) <= width)
                        ++n;
                    lines.emplace_back(word.substr(0, n));
                    i += n;
                    continue;
                }
                line = candidate;
                i += word.size();
            } else {
                while (!line.empty() && line.back() == ' ') line.pop_back();
                // The index i stays where it is, so the same word is tried again on the now empty
                // line.
                lines.push_back(line);
                line.clear();
            }
        }
        if (!line.empty()) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(line);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace render
