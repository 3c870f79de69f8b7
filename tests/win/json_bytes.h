// Reading what `win --json` prints with an independent JSON library. The writer gives every byte
// of a Windows text as the code point of the same number (the Windows character set is no
// UTF-8), so a string read back is turned into those bytes again.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace jsontest {

using Json = nlohmann::json;

// The document; a test failure and null when the text is no well-formed JSON.
inline Json parse(const std::string &text) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error &e) {
        ADD_FAILURE() << e.what() << "\nin:\n" << text;
        return nullptr;
    }
}

// A JSON string as bytes: the library gives UTF-8, each code point must be below 256.
inline std::string bytes(const Json &value) {
    const std::string &utf8 = value.get_ref<const std::string &>();
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            ADD_FAILURE() << "code point above 0xFF in " << value.dump();
            return out;
        }
    }
    return out;
}

}  // namespace jsontest
