// The base units of the fonts that dialogs name: a font's average character width and its
// character height in pixels at VGA resolution (96 dots an inch). A dialog's horizontal unit is a
// quarter of the width, its vertical unit an eighth of the height.
//
// A table of the fonts Windows 3.0 ships for VGA: the system font and the bitmap faces Helv, Tms
// Rmn and Courier at their sizes. This is the one place that knows them. The screen is drawn
// with bitmap fonts that stand in for the system font and 8-point Helv, and their cells measure
// these figures (a test holds them to it).
#pragma once

#include <string_view>

namespace w16 {

struct BaseUnits {
    int cx = 8, cy = 16;  // the system font's
    bool operator==(const BaseUnits &) const = default;
};

// The system font's base units: a template without FONT, and GetDialogBaseUnits.
BaseUnits systemBaseUnits();

// The base units of face at points: an unknown face takes Helv's metrics, a size the face does
// not have the nearest size it has, as a bitmap font's nearest size is picked.
BaseUnits fontBaseUnits(std::string_view face, int points);

// A character's advance in the system font, in pixels (0 for the control characters): what an
// edit control lays its text out with, and what the screen draws it with.
int systemAdvance(unsigned char ch);

}  // namespace w16
