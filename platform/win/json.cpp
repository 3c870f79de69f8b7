#include "json.h"

namespace wincmd {

std::string jsonText(std::string_view bytes) {
    std::string utf8;
    utf8.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

std::string jsonDocument(const Json &doc) {
    return doc.dump(-1, ' ', /*ensure_ascii=*/true);
}

}  // namespace wincmd
