// Canvases as PNG files: 4 bits a pixel with the VGA palette, as small as a screen of 16
// colours can be.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace render {

// The PNG file of a canvas. Throws std::runtime_error when libpng fails.
std::vector<uint8_t> encodePng(const Canvas &canvas);
// Writes it to `path` (a new file, then renamed over the old one). Throws std::runtime_error
// saying which file could not be written and why.
void writePng(const Canvas &canvas, const std::string &path);

}  // namespace render
