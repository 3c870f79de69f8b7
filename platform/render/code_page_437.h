// Code page 437, the character set of the PC's text display: the Unicode character each of its
// 256 bytes shows, the control range's symbols (the faces, the card suits, the arrows) and the
// line drawing and accented letters from 80h up included. 00h and FFh show a blank.
#pragma once

#include <array>

namespace render {

const std::array<char32_t, 256> &codePage437();

}  // namespace render
