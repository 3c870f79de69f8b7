#include "font_units.h"

#include <cctype>
#include <cstdlib>
#include <span>

#include "text_helpers.h"

namespace w16 {

namespace {
struct Size {
    int points;
    BaseUnits units;
};

// Helv 8 is 6 by 13: the cell RelayHub's dialogs are laid out on.
constexpr Size kHelv[] = {{8, {6, 13}},   {10, {7, 16}},  {12, {8, 20}},
                          {14, {9, 23}},  {18, {11, 29}}, {24, {14, 39}}};
constexpr Size kTmsRmn[] = {{8, {5, 13}},   {10, {6, 16}},  {12, {7, 19}},
                            {14, {9, 22}},  {18, {11, 28}}, {24, {14, 37}}};
constexpr Size kCourier[] = {{10, {8, 13}}, {12, {9, 16}}, {15, {12, 20}}};
constexpr Size kSystem[] = {{10, {8, 16}}};

std::span<const Size> sizesOf(std::string_view face) {
    if (common::equalsIgnoreCase(face, "System")) return kSystem;
    if (common::equalsIgnoreCase(face, "Tms Rmn")) return kTmsRmn;
    if (common::equalsIgnoreCase(face, "Courier")) return kCourier;
    return kHelv;
}

// The system font's advances from the space up (the characters below it have none).
constexpr unsigned char kSystemAdvances[224] = {
    4, 4,  5, 8,  7, 12, 9, 3,  6, 6, 6, 7, 4, 5, 4,  4,  7, 7,  7,  7,  7,  7, 7, 7, 7, 7, 4, 4,
    7, 7,  7, 8,  12, 8, 9, 8,  9, 8, 7, 10, 9, 4, 7,  9,  7, 11, 9,  10, 8,  10, 9, 9, 8, 9, 8,
    10, 8, 8, 7,  4, 4,  4, 7,  7, 4, 7, 7, 7, 7, 7, 5,  7,  7, 3,  3,  7,  3,  11, 7, 7, 7, 7,
    5, 7,  5, 7,  8, 11, 7, 8,  6, 5, 4, 5, 7, 9, 9, 9,  9,  9, 9,  9,  9,  9,  9,  9, 9, 9, 9,
    9, 9,  9, 9,  9, 9,  9, 9,  9, 9, 9, 9, 9, 9, 9, 9,  9,  9, 9,  4,  4,  7,  7,  7, 7, 4, 7,
    5, 11, 6, 8,  8, 5,  11, 4, 5, 7, 4, 4, 4, 7, 7, 4,  4,  4, 6,  8,  10, 10, 10, 8, 8, 8, 8,
    8, 8,  8, 13, 8, 8,  8, 8,  8, 4, 4, 4, 4, 9, 9, 10, 10, 10, 10, 10, 7, 10, 9, 9, 9, 9, 8,
    8, 8,  7, 7,  7, 7,  7, 7,  11, 7, 7, 7, 7, 7, 3, 3, 3,  3,  7, 7,  7,  7,  7,  7, 7, 7, 7,
    7, 7,  7, 7,  8, 7,  8};
}  // namespace

int systemAdvance(unsigned char ch) { return ch < 0x20 ? 0 : kSystemAdvances[ch - 0x20]; }

BaseUnits systemBaseUnits() { return kSystem[0].units; }

BaseUnits fontBaseUnits(std::string_view face, int points) {
    auto sizes = sizesOf(face);
    const Size *best = &sizes[0];
    for (const Size &s : sizes)
        if (std::abs(s.points - points) < std::abs(best->points - points)) best = &s;
    // With a strict comparison and rows in rising order, a tie keeps the smaller size: Helv at 9
    // points is 1 away from both 8 and 10 and gives 6 by 13.
    return best->units;
}

}  // namespace w16
