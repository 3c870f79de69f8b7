/*
 * Writes log entries as single lines and reads them back. logLine and parseLogLine mirror each
 * other through escape and unescape, so a change to the escapes on one side needs the same on the
 * other. readLog joins the older file and the current one into one list, parsing each complete
 * line.
 */
#include "log_file.h"

#include <cerrno>
#include <charconv>

#include "read_file.h"
#include "text_helpers.h"

namespace wire {

namespace {

// blank is set for the kind, whose end the parser finds by the first blank; the text runs to the
// end of the line and may hold blanks as they are.
void escape(std::string &out, std::string_view s, bool blank) {
    static const char kHex[] = "0123456789ABCDEF";
    for (char ch : s) {
        // Unsigned, because where char is signed a byte from 0x80 up would be negative and pass
        // for a control character. Such bytes are written unchanged.
        auto c = static_cast<unsigned char>(ch);
        if (const char *e = common::backslashEscape(c, false)) {
            out += e;
        } else if (c == ' ') {
            out += blank ? "\\s" : " ";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A lone backslash at the end, an unknown letter or an incomplete \x makes the whole string
// invalid.
std::optional<std::string> unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) return std::nullopt;
        switch (s[i]) {
            case '\\':
                out += '\\';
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
            case 's':
                out += ' ';
                break;
            case 'x': {
                // i stands on the 'x', so both digits must lie at i + 1 and i + 2. The second is
                // read only when the first was a digit.
                int hi = i + 2 < s.size() ? hexDigit(s[i + 1]) : -1;
                int lo = hi >= 0 ? hexDigit(s[i + 2]) : -1;
                if (lo < 0) return std::nullopt;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::string logLine(const LogEntry &e) {
    std::string out = std::to_string(e.time);
    out += ' ';
    escape(out, e.kind, true);
    out += ' ';
    escape(out, e.text, false);
    out += '\n';
    return out;
}

std::optional<LogEntry> parseLogLine(std::string_view line) {
    LogEntry e;
    auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), e.time);
    // A number too large for e.time fails here as well as a line without one.
    if (ec != std::errc() || end == line.data()) return std::nullopt;
    line.remove_prefix(static_cast<size_t>(end - line.data()));
    if (line.empty() || line[0] != ' ') return std::nullopt;
    line.remove_prefix(1);
    // "1008 winexec task 1" splits into 1008, "winexec" and "task 1". An empty kind is refused; an
    // empty text is accepted if its blank is there.
    size_t blank = line.find(' ');
    if (blank == std::string_view::npos || blank == 0) return std::nullopt;
    auto kind = unescape(line.substr(0, blank));
    auto text = unescape(line.substr(blank + 1));
    if (!kind || !text) return std::nullopt;
    e.kind = std::move(*kind);
    e.text = std::move(*text);
    return e;
}

bool readLog(const std::string &dir, std::vector<LogEntry> *entries, std::string *error) {
    entries->clear();
    bool any = false;
    // The older file comes first to keep the entries in time order. Either file may be missing,
    // but not both; any other read error ends the call, with entries perhaps already partly
    // filled.
    for (std::string_view name : {kOldLogFile, kLogFile}) {
        int err = 0;
        std::string why;
        auto text = common::readFile(dir + "/" + std::string(name), &why, &err);
        if (!text) {
            if (err == ENOENT) continue;
            *error = why;
            return false;
        }
        any = true;
        std::string_view rest = *text;
        while (!rest.empty()) {
            size_t nl = rest.find('\n');
            // A last line without its line feed is a write that has not finished.
            if (nl == std::string_view::npos) break;
            // rest points into text, so the file's contents must outlive this loop; the entries
            // own their strings.
            if (auto e = parseLogLine(rest.substr(0, nl))) entries->push_back(std::move(*e));
            rest.remove_prefix(nl + 1);
        }
    }
    if (!any) {
        *error = "no log in " + dir;
        return false;
    }
    return true;
}

}  // namespace wire
