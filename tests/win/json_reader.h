// A strict JSON reader for the tests: whatever `win --json` prints must read back whole.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jsontest {

// Parses a JSON text by recursive descent into a tree of Value nodes. parse() wraps a Reader,
// whose document() reads one value and then requires that nothing but white space is left. The
// reading methods share the position i_ and return false at the first error, which travels up
// unchanged until document() turns i_ into the error offset. The tree owns its strings, so it may
// outlive the text it was read from.
struct Value {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool b = false;
    double n = 0;
    // Bytes from 0x80 up that stand unescaped in the text are kept as they are, without a UTF-8
    // check.
    std::string s;  // \u00XX escapes become the byte XX
    std::vector<Value> items;
    // In the order of the text, duplicates included; a lookup by key gives the first one.
    std::vector<std::pair<std::string, Value>> members;

    const Value &operator[](std::string_view key) const {
        for (auto &[k, v] : members)
            if (k == key) return v;
        // One shared Null value stands for each missing key, so a chain of lookups by key through
        // absent members ends in Null instead of failing.
        static const Value none;
        return none;
    }
    // Unlike the lookup by key, an index out of range throws std::out_of_range.
    const Value &operator[](size_t i) const { return items.at(i); }
};

// Good for one document: i_ starts at 0 and is not set back, and t_ is only a view, so the text
// must live until document() returns.
class Reader {
  public:
    explicit Reader(std::string_view text) : t_(text) {}

    // The document, or nullopt when it is not well-formed JSON (with where in *error).
    std::optional<Value> document(std::string *error) {
        Value v;
        skip();
        if (!value(v)) return fail(error);
        skip();
        // Anything after the first value is an error: "1 2" stops here with i_ at 2.
        if (i_ != t_.size()) return fail(error);
        return v;
    }

  private:
    // The offset is where reading stopped, which can be past the faulty character, as a string's
    // bytes are consumed before they are judged. For "[1 2]" it is 3, the place of the 2 where a
    // comma or bracket was due.
    std::nullopt_t fail(std::string *error) {
        if (error) *error = "bad JSON at offset " + std::to_string(i_);
        return std::nullopt;
    }
    void skip() {
        while (i_ < t_.size() &&
               (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\t' || t_[i_] == '\r'))
            ++i_;
    }
    // White space before c is consumed even when c itself is not there; the callers rely on this
    // to allow blanks around commas, colons and closing brackets.
    bool eat(char c) {
        skip();
        if (i_ < t_.size() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool literal(std::string_view w) {
        // i_ must not be past the end, or substr would throw; value() has checked that. Near the
        // end substr gives a shorter piece, which compares unequal.
        if (t_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    // The first character decides the kind. v must be freshly made: "null" and "false" leave kind
    // and b at their defaults.
    bool value(Value &v) {
        skip();
        if (i_ >= t_.size()) return false;
        char c = t_[i_];
        if (c == '{') return object(v);
        if (c == '[') return array(v);
        if (c == '"') {
            v.kind = Value::String;
            return string(v.s);
        }
        if (literal("true")) {
            v.kind = Value::Bool;
            v.b = true;
            return true;
        }
        if (literal("false")) {
            v.kind = Value::Bool;
            return true;
        }
        if (literal("null")) return true;
        return number(v);
    }
    bool number(Value &v) {
        size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        size_t digits = i_;
        while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
        // Catches whatever begins no value at all, such as the ']' in "[1,]", since value() tries
        // a number last.
        if (i_ == digits) return false;
        if (t_[digits] == '0' && i_ - digits > 1) return false;  // no leading zeros
        v.kind = Value::Number;
        v.n = std::stod(std::string(t_.substr(start, i_ - start)));
        return true;
    }
    // Called with i_ on the opening quote. Returns true just after the closing one, and false if
    // the text ends before it.
    bool string(std::string &out) {
        ++i_;  // the opening quote
        while (i_ < t_.size()) {
            unsigned char c = static_cast<unsigned char>(t_[i_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (i_ >= t_.size()) return false;
            char e = t_[i_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    if (i_ + 4 > t_.size()) return false;
                    unsigned cp = 0;
                    for (int k = 0; k < 4; ++k) {
                        char h = t_[i_++];
                        // Each digit moves the earlier ones up four bits: 00e9 goes 0, 0, 0xE,
                        // 0xE9.
                        cp <<= 4;
                        if (h >= '0' && h <= '9')
                            cp |= static_cast<unsigned>(h - '0');
                        else if (h >= 'a' && h <= 'f')
                            cp |= static_cast<unsigned>(h - 'a' + 10);
                        else if (h >= 'A' && h <= 'F')
                            cp |= static_cast<unsigned>(h - 'A' + 10);
                        else
                            return false;
                    }
                    if (cp > 0xFF) return false;  // the writer never needs more
                    out += static_cast<char>(cp);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }
    bool array(Value &v) {
        v.kind = Value::Array;
        ++i_;
        // The empty array is settled first, because the loop below demands a value before it looks
        // for a comma.
        if (eat(']')) return true;
        do {
            Value e;
            if (!value(e)) return false;
            v.items.push_back(std::move(e));
        } while (eat(','));
        return eat(']');
    }
    bool object(Value &v) {
        v.kind = Value::Object;
        ++i_;
        if (eat('}')) return true;
        do {
            skip();
            // string() skips one character unseen, so the quote has to be checked here.
            if (i_ >= t_.size() || t_[i_] != '"') return false;
            std::string k;
            if (!string(k) || !eat(':')) return false;
            Value e;
            if (!value(e)) return false;
            v.members.emplace_back(std::move(k), std::move(e));
        } while (eat(','));
        return eat('}');
    }

    std::string_view t_;
    size_t i_ = 0;
};

inline std::optional<Value> parse(std::string_view text, std::string *error = nullptr) {
    return Reader(text).document(error);
}

}  // namespace jsontest
