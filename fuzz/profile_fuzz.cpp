// Feeds arbitrary bytes to the profile file parser and editor and checks that nothing is lost:
// the text round-trips exactly, a value that set() accepts reads back after a reparse, other keys
// keep their values, and removed keys and sections are gone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile.h"

namespace {

// Unlike assert, this stays active under NDEBUG, and the abort is what makes the fuzzer keep the
// input. The do/while makes it one statement, so it can stand unbraced under an if.
#define CHECK(cond)                                                                \
    do {                                                                           \
        if (!(cond)) {                                                             \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__); \
            std::abort();                                                          \
        }                                                                          \
    } while (0)

// Strips blanks and tabs only; CR and LF stay. The result is a view into the caller's bytes.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    // Folds ASCII letters only, so "Key" matches "KEY" while bytes above 127 must be equal.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Names taken from the input, so that edits often hit sections and keys that exist.
std::string_view sectionName(std::string_view in) {
    size_t open = in.find('[');
    // Without a '[' this takes npos over from open, so the test of close below covers both
    // brackets.
    size_t close = open == std::string_view::npos ? open : in.find(']', open);
    if (!in.empty() && (in[0] & 1) && close != std::string_view::npos)
        return in.substr(open + 1, close - open - 1);
    // An empty input must start at 0, because substr(1) on it would throw.
    return in.substr(in.empty() ? 0 : 1, 4);
}

std::string_view keyName(std::string_view in) {
    size_t eq = in.find('=');
    if (eq == std::string_view::npos) return in.substr(in.size() / 2, 3);
    // For "[a]\nk=v" the '=' is at 5 and the line break before it at 3, so the key is the one byte
    // at 4, "k".
    size_t start = in.rfind('\n', eq);
    start = start == std::string_view::npos ? 0 : start + 1;
    return in.substr(start, eq - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view in(reinterpret_cast<const char *>(data), size);
    profile::File f = profile::File::parse(in);
    CHECK(f.text() == in);

    std::string section(sectionName(in));
    std::string key(keyName(in));
    // The last 8 bytes, or the whole input when it is shorter; they may overlap the section and
    // key names.
    std::string value(in.substr(size > 8 ? size - 8 : 0));

    // Taken before the edit, as the reference for the keys that set() must leave alone.
    std::vector<std::string> keysBefore = f.keys(section);
    std::vector<std::optional<std::string>> valuesBefore;
    for (const std::string &k : keysBefore) valuesBefore.push_back(f.get(section, k));

    std::string before = f.text();
    std::string error;
    if (f.set(section, key, value, &error)) {
        std::string after = f.text();
        profile::File g = profile::File::parse(after);
        CHECK(g.text() == after);
        // Blanks around a value are not kept: " a " must read back as "a", from the reparsed text
        // and from the edited object alike.
        CHECK(g.get(section, key) == std::string(trim(value)));
        CHECK(f.get(section, key) == std::string(trim(value)));
        for (size_t i = 0; i < keysBefore.size(); ++i)
            if (!sameName(keysBefore[i], trim(key)))
                CHECK(g.get(section, keysBefore[i]) == valuesBefore[i]);
    } else {
        CHECK(!error.empty());
        CHECK(f.text() == before);
    }

    // Runs after a refused set() too, so the key may not exist here.
    f.removeKey(section, key);
    profile::File r = profile::File::parse(f.text());
    CHECK(!r.get(section, key));
    CHECK(r.text() == f.text());

    f.removeSection(section);
    profile::File s = profile::File::parse(f.text());
    CHECK(s.keys(section).empty());
    CHECK(s.text() == f.text());
    return 0;
}
