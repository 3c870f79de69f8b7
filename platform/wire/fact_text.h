// A window's facts as text, as `win screen` writes them.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "wire.h"

namespace wire {

std::string factText(WindowKind kind);         // "dialog", "messagebox", "" for a plain window
std::string factText(Modality modal);          // "application", "task", "system"
std::string factText(DropState state);         // "yes" for a list that is down, else "no"
std::string factText(const ListItems &items);  // one a line
std::string factText(const DialogRect &r);     // "x,y,cx,cy"
std::string factText(const BaseUnitsFact &u);  // "CXxCY"
std::string factText(const FontFact &f);       // "8 Helv"
std::string factText(const TextRange &r);      // "start,end"
std::string factText(const ScrollState &s);    // "POS of MIN..MAX"
std::string factText(const std::vector<int32_t> &indices);  // "0,2", or "none"
// One item a line, indented by its depth: its text, its command and its state;
// a separator as "-".
std::string factText(const MenuBarFact &menu);
// The screen's lines down to the last that holds something, then "cursor ROW,COL".
std::string factText(const DosScreenFact &screen);
std::string factText(const DosMarkFact &mark);  // "rows TOP-BOTTOM, columns LEFT-RIGHT"

// A fact's value as its text, for messages (and the tests' reports).
#define WIRE_FACT_STREAM(T)                                        \
    inline std::ostream &operator<<(std::ostream &o, const T &v) { \
        return o << factText(v);                                   \
    }
WIRE_FACT_STREAM(WindowKind)
WIRE_FACT_STREAM(Modality)
WIRE_FACT_STREAM(DropState)
WIRE_FACT_STREAM(ListItems)
WIRE_FACT_STREAM(DialogRect)
WIRE_FACT_STREAM(BaseUnitsFact)
WIRE_FACT_STREAM(FontFact)
WIRE_FACT_STREAM(TextRange)
WIRE_FACT_STREAM(ScrollState)
WIRE_FACT_STREAM(MenuBarFact)
WIRE_FACT_STREAM(DosScreenFact)
WIRE_FACT_STREAM(DosMarkFact)
#undef WIRE_FACT_STREAM

// The known facts by name, each as text: a handle (uint16_t) as 0xNNNN, other numbers in
// decimal, names (a message box's buttons) and indices joined by commas (no index: "none"), a
// character as itself (none: "").
std::map<std::string, std::string> factTexts(const WindowFacts &facts);

}  // namespace wire
