// The machine-readable output of `win status`, `screen`, `log` and `clipboard`: nlohmann-json
// documents whose fields keep the order they are set in.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace wincmd {

using Json = nlohmann::ordered_json;

// A text of the session as UTF-8, for a JSON string. Its bytes are in the Windows character set,
// not UTF-8, so every byte becomes the code point of the same value: any text makes a
// well-formed document, and its bytes can be recovered.
std::string jsonText(std::string_view bytes);

// The document on one line, as printed: every code point from 0x7F up as \u00XX.
std::string jsonDocument(const Json &doc);

}  // namespace wincmd
