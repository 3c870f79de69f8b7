/*
 * Renders a window's known facts as text. There is one factText overload per structured fact type,
 * and factTexts visits every fact of a WindowFacts, skips the unknown ones and stores the rest by
 * name. Strings, lists of strings, characters and numbers are formatted inside factTexts, and
 * other types go to the overload for their type. Nothing is kept between calls.
 */
#include "fact_text.h"

#include <type_traits>

#include "text_helpers.h"
#include "windows_constants.h"

namespace wire {

namespace {

// The separator goes before every part but the first, so an empty list gives an empty string and
// nothing trails the last part.
std::string joined(const std::vector<std::string> &parts, const char *between) {
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i) s += (i ? between : "") + parts[i];
    return s;
}

std::string numbers(std::initializer_list<long> values, const char *between) {
    std::vector<std::string> parts;
    for (long v : values) parts.push_back(std::to_string(v));
    return joined(parts, between);
}

}  // namespace

// The return after the switch serves a plain window and also any value that is not an enumerator.
std::string factText(WindowKind kind) {
    switch (kind) {
        case WindowKind::Dialog:
            return "dialog";
        case WindowKind::MessageBox:
            return "messagebox";
        case WindowKind::Plain:
            break;
    }
    return "";
}

std::string factText(Modality modal) {
    switch (modal) {
        case Modality::System:
            return "system";
        case Modality::Task:
            return "task";
        case Modality::Application:
            break;
    }
    return "application";
}

std::string factText(DropState state) {
    return state == DropState::Down ? "yes" : "no";
}
std::string factText(const ListItems &items) {
    return joined(items.texts, "\n");
}

std::string factText(const DialogRect &r) {
    return numbers({r.x, r.y, r.cx, r.cy}, ",");
}
std::string factText(const BaseUnitsFact &u) {
    return numbers({u.cx, u.cy}, "x");
}
std::string factText(const FontFact &f) {
    return std::to_string(f.pointSize) + " " + f.face;
}
std::string factText(const TextRange &r) {
    return numbers({r.start, r.end}, ",");
}
std::string factText(const ScrollState &s) {
    return std::to_string(s.pos) + " of " + std::to_string(s.min) + ".." + std::to_string(s.max);
}

// An empty list gives a word of its own, so that known but without indices can be told from a
// blank text.
std::string factText(const std::vector<int32_t> &indices) {
    std::vector<std::string> parts;
    for (int32_t i : indices) parts.push_back(std::to_string(i));
    return parts.empty() ? "none" : joined(parts, ",");
}

// An entry at depth 1 with text "Save", id 101 and MF_CHECKED becomes two blanks, then "Save
// (101) checked". State words follow the order of kWords, not of the flag bits.
std::string factText(const MenuBarFact &menu) {
    struct Word {
        uint16_t flag;
        const char *name;
    };
    static constexpr Word kWords[] = {
        {MF_CHECKED, "checked"},         {MF_GRAYED, "grayed"},  {MF_DISABLED, "disabled"},
        {MF_HILITE, "lit"},              {MF_MENUBARBREAK, "bar break"},
        {MF_MENUBREAK, "break"},         {MF_HELP, "help"}};
    std::vector<std::string> lines;
    for (const MenuEntry &m : menu.items) {
        std::string line(2u * m.depth, ' ');
        // A separator is finished here, so it shows neither an id nor state words.
        if (m.flags & MF_SEPARATOR) {
            lines.push_back(line + "-");
            continue;
        }
        line += m.text;
        if (!(m.flags & MF_POPUP)) line += "  (" + std::to_string(m.id) + ")";
        for (const Word &w : kWords)
            if (m.flags & w.flag) line += std::string(" ") + w.name;
        // A lit popup counts as open only above the open depth: with menu.open at 1, one at depth
        // 0 gets the word and one at depth 1 does not.
        if ((m.flags & MF_POPUP) && (m.flags & MF_HILITE) && m.depth < menu.open) line += " open";
        lines.push_back(line);
    }
    return joined(lines, "\n");
}

std::string factText(const DosMarkFact &mark) {
    return "rows " + std::to_string(mark.top) + "-" + std::to_string(mark.bottom) + ", columns " +
           std::to_string(mark.left) + "-" + std::to_string(mark.right);
}

std::string factText(const DosScreenFact &screen) {
    std::vector<std::string> lines;
    // Only empty lines at the end are dropped. Those between others stay, so a line's index is
    // still its screen row.
    for (int row = 0; row < DosScreenFact::kRows; ++row) lines.push_back(screen.line(row));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    lines.push_back("cursor " + numbers({screen.cursorRow, screen.cursorColumn}, ","));
    return joined(lines, "\n");
}

std::map<std::string, std::string> factTexts(const WindowFacts &facts) {
    std::map<std::string, std::string> out;
    facts.forEach([&](const char *name, const auto &fact) {
        if (!fact) return;
        using T = std::decay_t<decltype(*fact)>;
        const T &v = *fact;
        // The entry is made before its text is chosen, so a known fact with empty text still has a
        // key, while an unknown fact has none.
        std::string &text = out[name];
        if constexpr (std::is_same_v<T, std::string>) {
            text = v;
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            text = joined(v, ",");
        } else if constexpr (std::is_same_v<T, char>) {
            // char and uint16_t must be tested before the general integral case, which would take
            // both and print them in decimal. The zero character gives an empty string, not one
            // holding a NUL.
            text = v ? std::string(1, v) : "";
        } else if constexpr (std::is_same_v<T, uint16_t>) {
            text = common::hex4(v);
        } else if constexpr (std::is_integral_v<T>) {
            text = std::to_string(v);
        } else {
            // A new structured fact type needs its own factText overload, or this branch does not
            // compile.
            text = factText(v);
        }
    });
    return out;
}

}  // namespace wire
