// Reads a PNG file back to palette indices of the VGA palette, through libpng: what a viewer
// of `win shot`'s files sees.
#pragma once

#include <png.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "palette.h"

namespace render_test {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // VGA palette indices
    // Rows lie end to end from the top, so in a 640-wide picture (3, 2) is pixels[2 * 640 + 3], or
    // 1283; x and y are not checked.
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// On failure returns nullopt with the reason in *error, which must not be null; on success *error
// is left alone.
inline std::optional<Picture> readPng(const std::string &path, std::string *error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = image.message;
        return std::nullopt;
    }
    // Set before PNG_IMAGE_SIZE, which works out the buffer from it: three bytes a pixel, however
    // the file stores them.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        *error = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    Picture p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        render::Rgb c{rgb[i], rgb[i + 1], rgb[i + 2]};
        int index = -1;
        // Only an exact match counts, so a stray colour fails the read instead of passing as its
        // nearest neighbour.
        for (size_t k = 0; k < render::kVgaPalette.size(); ++k)
            if (render::kVgaPalette[k] == c) index = static_cast<int>(k);
        if (index < 0) {
            *error = "a pixel of a colour outside the VGA palette";
            return std::nullopt;
        }
        p.pixels.push_back(static_cast<uint8_t>(index));
    }
    return p;
}

}  // namespace render_test
