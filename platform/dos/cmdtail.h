// The DOS command tail: the text behind the program's name, as the PSP holds it at offset 80h
// (a length byte, at most 126 characters, a carriage return).
//
// A tail built from a shell's words begins with one blank, as COMMAND.COM's tail begins with the
// blank that followed the program name; a program started with no words has the empty tail.
//
// The tail is split into argv by the C run time's rules:
//  - blanks and tabs separate words;
//  - a double quote begins or ends a stretch in which blanks and tabs belong to the word; the
//    quote itself is dropped, and every quote toggles, so `"a""b"` is `ab` and `""` alone is an
//    empty word;
//  - a backslash matters only in front of a double quote: 2n backslashes give n backslashes and
//    the quote then acts as above, 2n+1 backslashes give n backslashes and a literal quote;
//  - other backslashes stay as they are; a quote left open runs to the end of the tail.
#ifndef PLATFORM_DOS_CMDTAIL_H
#define PLATFORM_DOS_CMDTAIL_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The most characters a command tail holds, not counting its closing carriage return.
inline constexpr std::size_t kMaxTailLength = 126;

// The tail that splits back into `words`: a leading blank, the words joined by single blanks, a
// word that is empty or holds a blank or tab in double quotes, quotes and the backslashes in front
// of them escaped. Refused (nullopt, with the reason in *error when error is not null) when it
// would be longer than kMaxTailLength or when a word holds a carriage return or a zero byte,
// which cannot stand in a tail.
std::optional<std::string> buildTail(const std::vector<std::string> &words, std::string *error);

// The words of `tail` (its characters, without the closing carriage return).
std::vector<std::string> splitTail(std::string_view tail);

#endif
