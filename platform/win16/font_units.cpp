#include "font_units.h"

#include <cctype>
#include <cstdlib>
#include <span>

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

bool sameFace(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::span<const Size> sizesOf(std::string_view face) {
    if (sameFace(face, "System")) return kSystem;
    if (sameFace(face, "Tms Rmn")) return kTmsRmn;
    if (sameFace(face, "Courier")) return kCourier;
    return kHelv;
}
}  // namespace

BaseUnits systemBaseUnits() { return kSystem[0].units; }

BaseUnits fontBaseUnits(std::string_view face, int points) {
    auto sizes = sizesOf(face);
    const Size *best = &sizes[0];
    for (const Size &s : sizes)
        if (std::abs(s.points - points) < std::abs(best->points - points)) best = &s;
    return best->units;
}

}  // namespace w16
