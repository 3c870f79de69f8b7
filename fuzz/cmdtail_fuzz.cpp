// Splits arbitrary bytes as a command tail, builds a tail back from the words and checks that
// it splits into the same words.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cmdtail.h"

namespace {

void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "cmdtail invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view tail(reinterpret_cast<const char *>(data), size);
    const auto words = splitTail(tail);
    for (const std::string &word : words) {
        check(word.size() <= tail.size(), "a word is longer than the tail");
    }
    std::string error;
    const auto rebuilt = buildTail(words, &error);
    if (!rebuilt) {
        check(!error.empty(), "refused without a reason");
        return 0;
    }
    check(rebuilt->size() <= kMaxTailLength, "built tail too long");
    check(rebuilt->find('\r') == std::string::npos, "built tail holds a CR");
    check(splitTail(*rebuilt) == words, "built tail splits into other words");
    // The built tail is its own canonical form.
    check(buildTail(words, nullptr) == rebuilt, "building is not repeatable");
    return 0;
}
