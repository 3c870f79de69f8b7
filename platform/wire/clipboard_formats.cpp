/*
 * Turns a clipboard format number into the spelling of its constant, and gives nullptr for the
 * rest.
 */
#include "clipboard_formats.h"

#include "windows_constants.h"

namespace wire {

const char *standardFormatName(uint16_t format) {
    switch (format) {
// Stringizing takes f before macro expansion, so CF_TEXT yields its name, not its value.
#define NAME(f) \
    case f:     \
        return #f;
        NAME(CF_TEXT)
        NAME(CF_BITMAP)
        NAME(CF_METAFILEPICT)
        NAME(CF_SYLK)
        NAME(CF_DIF)
        NAME(CF_TIFF)
        NAME(CF_OEMTEXT)
        NAME(CF_DIB)
        NAME(CF_PALETTE)
        NAME(CF_OWNERDISPLAY)
        NAME(CF_DSPTEXT)
        NAME(CF_DSPBITMAP)
        NAME(CF_DSPMETAFILEPICT)
#undef NAME
    }
    return nullptr;
}

}  // namespace wire
