/*
 * Packs a canvas into 4-bit rows, has libpng encode them into a byte vector, and puts such bytes
 * on disk through a temporary file and a rename. A libpng error travels from the error callback by
 * longjmp to the setjmp in the encoder, which turns it into an exception.
 */
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "palette.h"

namespace render {

namespace {

// libpng reports errors through a longjmp; the message is kept so it can be thrown after it.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string error;
    PngWriter() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, onError, nullptr);
        if (png) info = png_create_info_struct(png);
        if (!png || !info) throw std::runtime_error("libpng cannot start a PNG file");
    }
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
    // libpng holds this object's address for its error callback, and a copy would destroy the same
    // structs twice.
    PngWriter(const PngWriter &) = delete;
    PngWriter &operator=(const PngWriter &) = delete;
    // Must not return, since libpng cannot go on after an error.
    static void onError(png_structp p, png_const_charp message) {
        static_cast<PngWriter *>(png_get_error_ptr(p))->error = message;
        png_longjmp(p, 1);
    }
};

void appendBytes(png_structp p, png_bytep data, png_size_t size) {
    auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(p));
    out->insert(out->end(), data, data + size);
}

void noFlush(png_structp) {}

}  // namespace

std::vector<uint8_t> encodePng(const Canvas &canvas) {
    std::vector<uint8_t> out;
    // Rows packed two pixels a byte, made before libpng may jump, so that nothing leaks.
    const int w = canvas.width(), h = canvas.height();
    // Rounded up: a width of 5 takes 3 bytes.
    const size_t stride = static_cast<size_t>(w + 1) / 2;
    std::vector<uint8_t> packed(stride * h, 0);
    const uint8_t *src = canvas.pixels().data();
    for (int y = 0; y < h; ++y) {
        uint8_t *row = packed.data() + stride * y;
        for (int x = 0; x < w; ++x) {
            uint8_t v = src[static_cast<size_t>(y) * w + x] & 0x0F;
            // The left pixel goes in the high half: 3 then 12 make 0x3C. The OR relies on the
            // buffer starting at zero.
            row[x / 2] |= (x % 2) ? v : static_cast<uint8_t>(v << 4);
        }
    }
    std::vector<png_bytep> rows(h);
    for (int y = 0; y < h; ++y) rows[y] = packed.data() + stride * y;
    png_color palette[16];
    for (size_t i = 0; i < 16; ++i)
        palette[i] = {kVgaPalette[i].r, kVgaPalette[i].g, kVgaPalette[i].b};

    PngWriter wr;
    // Must precede the calls below, which jump back here on failure. The throw then unwinds wr,
    // freeing the libpng structs.
    if (setjmp(png_jmpbuf(wr.png))) throw std::runtime_error("libpng: " + wr.error);
    png_set_write_fn(wr.png, &out, appendBytes, noFlush);
    png_set_IHDR(wr.png, wr.info, w, h, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(wr.png, wr.info, palette, 16);
    // A screen is flat colour: fast compression loses little here.
    png_set_compression_level(wr.png, 3);
    png_set_filter(wr.png, 0, PNG_FILTER_NONE);
    png_write_info(wr.png, wr.info);
    png_write_image(wr.png, rows.data());
    png_write_end(wr.png, nullptr);
    return out;
}

void writePng(const Canvas &canvas, const std::string &path) {
    std::vector<uint8_t> bytes = encodePng(canvas);
    const std::string tmp = path + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + tmp + ": " + std::strerror(errno));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int err = errno;
    // Buffered bytes may only reach the disk on closing, so a failure here counts as well. An
    // earlier write error keeps its own errno.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The rename runs only after a complete write, so a failed write leaves the old file as it
    // was.
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        if (ok) err = errno;
        std::remove(tmp.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
    }
}

}  // namespace render
