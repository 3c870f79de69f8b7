/*
 * Builds JSON text by appending to one string, while a stack with one flag per open container
 * decides where commas go. Keys, values and opening brackets pass through beforeValue() before
 * they write; closing pops a flag, so each end call needs its matching begin.
 */
#include "json.h"

#include <cstdio>

#include "text_helpers.h"

namespace wincmd {

std::string jsonString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (unsigned char c : text) {
        if (const char *e = common::backslashEscape(c, true)) {
            out += e;
        } else if (c == '\b') {
            out += "\\b";
        } else if (c == '\f') {
            out += "\\f";
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

// Writes the comma due before the next item. In {"a":1,"b":2} the key "a" clears the first flag, 1
// follows its key and gets none, and "b" finds the flag cleared and gets one.
void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

JsonWriter &JsonWriter::beginObject() {
    beforeValue();
    out_ += '{';
    // Pushed after beforeValue(), which must see the enclosing container's flag.
    first_.push_back(true);
    return *this;
}

JsonWriter &JsonWriter::endObject() {
    out_ += '}';
    first_.pop_back();
    return *this;
}

JsonWriter &JsonWriter::beginArray() {
    beforeValue();
    out_ += '[';
    first_.push_back(true);
    return *this;
}

JsonWriter &JsonWriter::endArray() {
    out_ += ']';
    first_.pop_back();
    return *this;
}

JsonWriter &JsonWriter::key(std::string_view name) {
    beforeValue();
    out_ += jsonString(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter &JsonWriter::value(std::string_view s) {
    beforeValue();
    out_ += jsonString(s);
    return *this;
}

JsonWriter &JsonWriter::value(int64_t n) {
    beforeValue();
    out_ += std::to_string(n);
    return *this;
}

JsonWriter &JsonWriter::value(uint64_t n) {
    beforeValue();
    out_ += std::to_string(n);
    return *this;
}

JsonWriter &JsonWriter::value(bool b) {
    beforeValue();
    out_ += b ? "true" : "false";
    return *this;
}

}  // namespace wincmd
