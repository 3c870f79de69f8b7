// A small JSON writer for the machine-readable output of `win status`, `screen`, `log` and
// `clipboard`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wincmd {

// The text as a JSON string literal, quotes included. The session's texts are bytes in the
// Windows character set, not UTF-8, so every byte from 0x7F up becomes the code point of the
// same value (\u00XX): the document is always well-formed and the bytes can be recovered.
std::string jsonString(std::string_view text);

// Writes one document; commas and nesting are kept by the writer. Inside an object every value
// is preceded by key().
class JsonWriter {
  public:
    JsonWriter &beginObject();
    JsonWriter &endObject();
    JsonWriter &beginArray();
    JsonWriter &endArray();
    JsonWriter &key(std::string_view name);
    JsonWriter &value(std::string_view s);
    JsonWriter &value(const char *s) { return value(std::string_view(s)); }
    JsonWriter &value(const std::string &s) { return value(std::string_view(s)); }
    JsonWriter &value(int64_t n);
    JsonWriter &value(uint64_t n);
    JsonWriter &value(int32_t n) { return value(static_cast<int64_t>(n)); }
    JsonWriter &value(uint32_t n) { return value(static_cast<uint64_t>(n)); }
    JsonWriter &value(uint16_t n) { return value(static_cast<uint64_t>(n)); }
    JsonWriter &value(bool b);

    // A key and its value in one call.
    template <class T>
    JsonWriter &field(std::string_view name, const T &v) {
        return key(name).value(v);
    }

    const std::string &str() const { return out_; }

  private:
    void beforeValue();

    std::string out_;
    std::vector<bool> first_;  // per open container: nothing written in it yet
    bool afterKey_ = false;
};

}  // namespace wincmd
