/*
 * Joins words into a DOS command tail and splits a tail back into words, giving back any list that
 * buildTail accepts. buildTail checks each word, lets appendQuoted write it in escaped form and
 * measures the length last, when the added quotes and backslashes are in it. splitTail goes
 * through the tail once, with one flag for a word begun and one for open quotes.
 */
#include "cmdtail.h"

namespace {

bool isSeparator(char c) {
    return c == ' ' || c == '\t';
}

bool needsQuotes(const std::string &word) {
    return word.empty() || word.find_first_of(" \t") != std::string::npos;
}

// Appends `word` so that splitTail gives it back unchanged.
void appendQuoted(std::string &tail, const std::string &word) {
    const bool quoted = needsQuotes(word);
    if (quoted) tail += '"';
    std::size_t backslashes = 0;
    for (char c : word) {
        // Held back, since how many to write depends on what follows the run.
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // 2n+1 backslashes give the n that were there and a literal quote.
            tail.append(2 * backslashes + 1, '\\');
        } else {
            tail.append(backslashes, '\\');
        }
        backslashes = 0;
        tail += c;
    }
    // Backslashes in front of the closing quote must be doubled so that it still closes.
    tail.append(quoted ? 2 * backslashes : backslashes, '\\');
    if (quoted) tail += '"';
}

}  // namespace

std::optional<std::string> buildTail(const std::vector<std::string> &words, std::string *error) {
    std::string tail;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        // The length is given because the literal holds a zero byte, at which a plain C string
        // would end.
        const std::size_t bad = word.find_first_of(std::string_view("\r\0", 2));
        if (bad != std::string::npos) {
            if (error) {
                *error = "argument " + std::to_string(i + 1) + " holds a " +
                         (word[bad] == '\r' ? "carriage return" : "zero byte") +
                         ", which cannot stand in a DOS command line";
            }
            return std::nullopt;
        }
        tail += ' ';
        appendQuoted(tail, word);
    }
    if (tail.size() > kMaxTailLength) {
        if (error) {
            *error = "command line too long: " + std::to_string(tail.size()) +
                     " characters, DOS allows " + std::to_string(kMaxTailLength);
        }
        return std::nullopt;
    }
    return tail;
}

std::vector<std::string> splitTail(std::string_view tail) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool inQuotes = false;
    std::size_t i = 0;
    while (i < tail.size()) {
        const char c = tail[i];
        if (isSeparator(c) && !inQuotes) {
            // The flag decides, not the word's length: a pair of quotes sets it and so gives an
            // empty word, while a run of blanks gives none.
            if (inWord) words.push_back(std::move(word));
            // A moved-from string has no certain contents, so it is cleared for the next word.
            word.clear();
            inWord = false;
            ++i;
            continue;
        }
        inWord = true;
        if (c == '\\') {
            std::size_t backslashes = 0;
            while (i < tail.size() && tail[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < tail.size() && tail[i] == '"') {
                word.append(backslashes / 2, '\\');
                // Three backslashes and a quote give one backslash (3 / 2) and a literal quote,
                // which is stepped over here so that it does not toggle.
                if (backslashes % 2 == 1) {
                    word += '"';
                    ++i;
                }
                // An even run leaves the quote to toggle on the next turn.
            } else {
                word.append(backslashes, '\\');
            }
            continue;
        }
        if (c == '"') {
            inQuotes = !inQuotes;
        } else {
            word += c;
        }
        ++i;
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}
