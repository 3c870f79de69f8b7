/*
 * Reads module definition text into a ModuleDescriptor, and writes and reads the stored
 * "KEY=value" form of that same structure. A definition goes through DefParser line by line:
 * tokenize splits the line, statement picks a handler by its first word, and the handler fills the
 * descriptor being built. Whether export lines are being read is remembered between lines, so the
 * order of lines matters. The stored form has its own simpler reader, parseDescriptor, which
 * shares only the number and version helpers with DefParser. Both readers stop at the first error
 * and return nullopt, never a partly filled descriptor.
 */
#include "module.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>
#include <set>

#include "text_helpers.h"

namespace w16 {

namespace {

using common::upper;

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), word) != set.end();
}

// The cast to unsigned char is needed: a char above 127 may be negative, and the character
// functions are undefined for such values.
bool isIdentifier(std::string_view s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// A decimal or 0x-hexadecimal number no larger than max.
std::optional<uint32_t> parseNumber(std::string_view s, uint32_t max) {
    int base = 10;
    // Both cases of the prefix count, because exportLine passes text that has already been
    // upper-cased: "@0x10" arrives here as "0X10". A bare "0x" has no digits, stays decimal and
    // fails at the 'x'.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    uint64_t value = 0;
    // The value is parsed in 64 bits so that one just beyond 32 bits, such as 4294967296, is still
    // read and then refused by the comparison with max. from_chars stops at the first character
    // that is no digit, so the test of end refuses "12k"; signs and leading blanks are refused
    // too.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || value > max) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// "3.0", "3.1", "3.10": one digit after the point counts tenths, as Windows writes 3.1 as 3.10.
bool parseVersion(std::string_view s, uint16_t *major, uint16_t *minor) {
    size_t dot = s.find('.');
    // Without a point the minor version is "0", so "3" reads as 3.0. A point with nothing after it
    // leaves an empty text, which parseNumber refuses.
    std::string_view minorText = dot == std::string_view::npos ? "0" : s.substr(dot + 1);
    auto ma = parseNumber(s.substr(0, dot), 255);
    auto mi = minorText.size() <= 2 && minorText.find('x') == std::string_view::npos
                  ? parseNumber(minorText, 99)
                  : std::nullopt;
    // Both parts are checked before either output is written, so a failed call leaves the caller's
    // version as it was.
    if (!ma || !mi) return false;
    *major = static_cast<uint16_t>(*ma);
    *minor = static_cast<uint16_t>(minorText.size() == 1 ? *mi * 10 : *mi);
    return true;
}

// The inverse of parseVersion: whole tenths are written as one digit and the rest as two. Minor 10
// gives "1", 31 gives "31" and 5 gives "05"; written as "5" it would be read back as 50.
std::string formatVersion(uint16_t major, uint16_t minor) {
    std::string out = std::to_string(major) + ".";
    if (minor % 10 == 0) return out + std::to_string(minor / 10);
    return out + (minor < 10 ? "0" : "") + std::to_string(minor);
}

// quoted is kept beside the text because a quoted word is never taken as a statement keyword, an
// export name or a segment attribute.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits one line of a .def file into words and quoted strings, dropping the comment.
std::optional<std::vector<Token>> tokenize(std::string_view line, std::string *what) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // Reached only between tokens, so a ';' inside quotes is text and does not start a
        // comment.
        if (c == ';') break;
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token token;
        if (c == '\'' || c == '"') {
            token.quoted = true;
            // The string ends at the same kind of quote that opened it, so the other kind can be
            // used freely inside. For example, 'It''s' yields It's, and '' yields a token with
            // empty text, which still counts as an argument.
            for (++i;; ++i) {
                if (i >= line.size()) {
                    *what = "unterminated string";
                    return std::nullopt;
                }
                if (line[i] == c) {
                    if (i + 1 < line.size() && line[i + 1] == c) {
                        token.text += c;  // a doubled quote stands for itself
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.text += line[i];
            }
        } else {
            // A quote ends a plain word even without a blank between them: STUB'X.EXE' becomes the
            // two tokens STUB and X.EXE.
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) &&
                   line[i] != ';' && line[i] != '\'' && line[i] != '"') {
                token.text += line[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Includes statements that are recognised only to be refused, such as SEGMENTS. Without them here,
// such a line after EXPORTS would be taken for an export called SEGMENTS instead of being reported
// as unsupported.
const std::initializer_list<std::string_view> kStatements = {
    "NAME",     "LIBRARY",  "DESCRIPTION", "EXETYPE", "STUB",    "CODE",
    "DATA",     "HEAPSIZE", "STACKSIZE",   "EXPORTS", "IMPORTS", "SEGMENTS",
    "PROTMODE", "REALMODE", "APPLOADER",   "OLD",
};

const std::initializer_list<std::string_view> kSegmentAttributes = {
    "PRELOAD", "LOADONCALL",     "MOVEABLE",  "MOVABLE", "FIXED",  "DISCARDABLE",
    "SHARED",  "NONDISCARDABLE", "NONSHARED", "IOPL",    "NOIOPL",
};

// Builds one descriptor from one text. The descriptor, the statements seen, the ordinals used and
// the export state all accumulate in the object, so each text needs a fresh parser. The file name
// is only viewed, and its characters must outlive the parser.
class DefParser {
  public:
    DefParser(std::string_view fileName) : fileName_(fileName) {}

    std::optional<ModuleDescriptor> parse(std::string_view text, std::string *error) {
        size_t lineNo = 0;
        while (!text.empty()) {
            size_t nl = text.find('\n');
            std::string_view line = text.substr(0, nl);
            text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
            ++lineNo;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            std::string what;
            auto tokens = tokenize(line, &what);
            if (!tokens || !statement(*tokens, &what)) return fail(lineNo, what, error);
        }
        // Checked only after the last line, since NAME may stand anywhere in the file; the error
        // therefore carries the number of the last line read.
        if (!seen_.count("NAME")) return fail(lineNo, "there is no NAME statement", error);
        // Defaults are filled in at the end, so that during parsing an empty data field means that
        // no instance word has been seen, which segment relies on.
        if (d_.exeType.empty()) d_.exeType = "WINDOWS";
        if (d_.data.empty()) d_.data = "MULTIPLE";  // an application's default
        return d_;
    }

  private:
    std::optional<ModuleDescriptor> fail(size_t line, const std::string &what, std::string *error) {
        if (error) {
            *error = fileName_.empty()
                         ? "line " + std::to_string(line) + ": " + what
                         : std::string(fileName_) + ":" + std::to_string(line) + ": " + what;
        }
        return std::nullopt;
    }

    bool statement(const std::vector<Token> &tokens, std::string *what) {
        if (tokens.empty()) return true;
        // A quoted first word becomes an empty keyword, which matches no statement. Inside EXPORTS
        // it goes on to exportLine, which refuses it as quoted.
        std::string keyword = tokens[0].quoted ? std::string() : upper(tokens[0].text);
        if (!isOneOf(keyword, kStatements)) {
            // Any line that does not start with a keyword continues the export list. Keywords win:
            // a line starting with "Data" ends the list and is read as a DATA statement.
            if (inExports_) return exportLine(tokens, 0, what);
            *what = "unknown statement '" + tokens[0].text + "'";
            return false;
        }
        inExports_ = false;
        // EXPORTS may be repeated and its lists add up; every other statement may appear once. The
        // insertion both tests for and records the keyword.
        if (keyword != "EXPORTS" && !seen_.insert(keyword).second) {
            *what = "a second " + keyword + " statement";
            return false;
        }
        std::vector<Token> args(tokens.begin() + 1, tokens.end());
        if (keyword == "NAME") return name(args, what);
        if (keyword == "DESCRIPTION") return single(args, keyword, &d_.description, what);
        if (keyword == "EXETYPE") return exeType(args, what);
        if (keyword == "STUB") return single(args, keyword, &d_.stub, what);
        if (keyword == "CODE") return segment(args, keyword, what);
        if (keyword == "DATA") return segment(args, keyword, what);
        if (keyword == "HEAPSIZE") return size(args, keyword, &d_.heapSize, what);
        if (keyword == "STACKSIZE") return size(args, keyword, &d_.stackSize, what);
        if (keyword == "EXPORTS") {
            inExports_ = true;
            // Names may begin on the EXPORTS line itself: in "EXPORTS MyProc @1" the export starts
            // at token 1, whereas on the lines that follow it starts at token 0.
            return args.empty() || exportLine(tokens, 1, what);
        }
        if (keyword == "PROTMODE") {  // Windows 3.0 programs run in protected mode anyway
            if (args.empty()) return true;
            *what = "PROTMODE takes no arguments";
            return false;
        }
        if (keyword == "LIBRARY") {
            *what = "LIBRARY: only application modules (NAME) are supported";
        } else {
            *what = keyword + " is not supported";
        }
        return false;
    }

    // The optional second word is checked but not stored. The module name is upper-cased here, so
    // "RelayHub" is kept as RELAYHUB.
    bool name(const std::vector<Token> &args, std::string *what) {
        // NAME module [WINDOWAPI | WINDOWCOMPAT | NOTWINDOWCOMPAT]
        if (args.empty() || args.size() > 2 ||
            (args.size() == 2 &&
             !isOneOf(upper(args[1].text), {"WINDOWAPI", "WINDOWCOMPAT", "NOTWINDOWCOMPAT"}))) {
            *what = "NAME wants a module name";
            return false;
        }
        if (!isIdentifier(args[0].text)) {
            *what = "module name '" + args[0].text + "' is not a plain name";
            return false;
        }
        d_.name = upper(args[0].text);
        return true;
    }

    bool single(const std::vector<Token> &args, const std::string &keyword, std::string *out,
                std::string *what) {
        // Exactly one token is wanted, so a text with blanks must be quoted: DESCRIPTION My
        // Program has two arguments and fails.
        if (args.size() != 1) {
            *what = keyword + " wants one text";
            return false;
        }
        *out = args[0].text;
        return true;
    }

    bool exeType(const std::vector<Token> &args, std::string *what) {
        if (args.empty() || args.size() > 2 || upper(args[0].text) != "WINDOWS") {
            *what = "EXETYPE must be WINDOWS [version]";
            return false;
        }
        d_.exeType = "WINDOWS";
        // Without a version argument the descriptor keeps its initial 3.0.
        if (args.size() == 2 && !parseVersion(args[1].text, &d_.versionMajor, &d_.versionMinor)) {
            *what = "bad Windows version '" + args[1].text + "'";
            return false;
        }
        return true;
    }

    // For CODE the attributes are only checked for spelling. For DATA the instance word is stored
    // as well, and the other words are only checked.
    bool segment(const std::vector<Token> &args, const std::string &keyword, std::string *what) {
        for (const Token &arg : args) {
            std::string word = upper(arg.text);
            bool ok = isOneOf(word, kSegmentAttributes);
            if (keyword == "CODE") {
                ok = ok || isOneOf(word, {"PURE", "IMPURE", "EXECUTEONLY", "EXECUTEREAD",
                                          "CONFORMING", "NONCONFORMING"});
            } else if (isOneOf(word, {"NONE", "SINGLE", "MULTIPLE"})) {
                // The same word may be repeated, but "DATA SINGLE MULTIPLE" is a conflict. Since
                // statement refuses a second DATA line, the earlier word can only come from this
                // one.
                if (!d_.data.empty() && d_.data != word) {
                    *what = "DATA is both " + d_.data + " and " + word;
                    return false;
                }
                d_.data = word;
                ok = true;
            } else {
                ok = ok || isOneOf(word, {"READONLY", "READWRITE"});
            }
            // Quoted words are refused even when their text is a known attribute. The data field
            // may already have been set by then, but the failure discards the whole descriptor.
            if (!ok || arg.quoted) {
                *what = "unknown " + keyword + " attribute '" + arg.text + "'";
                return false;
            }
        }
        return true;
    }

    bool size(const std::vector<Token> &args, const std::string &keyword, uint32_t *out,
              std::string *what) {
        std::optional<uint32_t> n;
        // n stays empty unless there is exactly one argument, so a wrong count and a bad number
        // share the error below. 0 is accepted, and so is hexadecimal: 0x200 gives 512.
        if (args.size() == 1) n = parseNumber(args[0].text, 65535);
        if (!n) {
            *what = keyword + " wants a number of bytes from 0 to 65535";
            if (args.size() == 1) *what += ", not '" + args[0].text + "'";
            return false;
        }
        *out = *n;
        return true;
    }

    // name [@ordinal] [RESIDENTNAME] [NODATA]
    bool exportLine(const std::vector<Token> &tokens, size_t i, std::string *what) {
        const std::string &name = tokens[i].text;
        // Tested before the identifier check, which would also refuse the '=' but with a less
        // helpful message.
        if (name.find('=') != std::string::npos) {
            *what = "export '" + name + "': aliases (NAME=INTERNAL) are not supported";
            return false;
        }
        if (tokens[i].quoted || !isIdentifier(name)) {
            *what = "export name '" + name + "' is not an identifier";
            return false;
        }
        for (++i; i < tokens.size(); ++i) {
            std::string word = upper(tokens[i].text);
            if (word.starts_with('@')) {
                std::string ordinal = word.substr(1);
                // Accepts "@ 5" as well as "@5": a lone '@' takes its number from the next token
                // and moves i past it.
                if (ordinal.empty() && i + 1 < tokens.size()) ordinal = tokens[++i].text;
                auto n = parseNumber(ordinal, 65535);
                if (!n || *n == 0) {
                    *what = "export '" + name + "': bad ordinal '" + ordinal + "'";
                    return false;
                }
                // Ordinals must be unique across all EXPORTS lists and not 0, but they are only
                // checked: the descriptor keeps the export names alone.
                if (!ordinals_.insert(*n).second) {
                    *what =
                        "export '" + name + "': ordinal " + std::to_string(*n) + " is already used";
                    return false;
                }
            } else if (!isOneOf(word, {"RESIDENTNAME", "NODATA"})) {
                *what = "export '" + name + "': unexpected '" + tokens[i].text + "'";
                return false;
            }
        }
        // The comparison is case-sensitive, so MyProc and MYPROC are two exports. The order in
        // which the names were listed is kept.
        if (std::find(d_.exports.begin(), d_.exports.end(), name) != d_.exports.end()) {
            *what = "export '" + name + "' is listed twice";
            return false;
        }
        d_.exports.push_back(name);
        return true;
    }

    std::string_view fileName_;
    ModuleDescriptor d_;
    std::set<std::string> seen_;
    std::set<uint32_t> ordinals_;
    bool inExports_ = false;
};

}  // namespace

// Values are written without any escaping, so none may contain a newline, which would start a new
// line for the reader. Names from a .def cannot, because that is parsed line by line.
std::string formatDescriptor(const ModuleDescriptor &d) {
    std::string out = "W16MOD " + std::to_string(kDescriptorVersion) + "\n";
    auto line = [&](std::string_view key, const std::string &value) {
        out.append(key).append("=").append(value).append("\n");
    };
    line("NAME", d.name);
    line("DESCRIPTION", d.description);
    line("EXETYPE", d.exeType);
    line("VERSION", formatVersion(d.versionMajor, d.versionMinor));
    // An empty stub is left out, and the reader's default is the same empty text. The other single
    // keys are written even when their value is empty.
    if (!d.stub.empty()) line("STUB", d.stub);
    line("DATA", d.data);
    line("HEAPSIZE", std::to_string(d.heapSize));
    line("STACKSIZE", std::to_string(d.stackSize));
    for (const std::string &name : d.exports) line("EXPORT", name);
    return out;
}

std::optional<ModuleDescriptor> parseDescriptor(std::string_view bytes, std::string *error) {
    auto fail = [&](const std::string &what) -> std::optional<ModuleDescriptor> {
        if (error) *error = "module descriptor: " + what;
        return std::nullopt;
    };
    while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    constexpr std::string_view kMagic = "W16MOD ";
    if (!bytes.starts_with(kMagic)) return fail("does not start with \"W16MOD\"");
    size_t nl = bytes.find('\n');
    // The magic holds no newline, so nl is at least 7 and the subtraction cannot wrap below zero.
    // When there is no newline at all, nl is npos and substr simply takes the rest.
    std::string_view version = bytes.substr(kMagic.size(), nl - kMagic.size());
    if (parseNumber(version, 0xFFFF) != std::optional<uint32_t>(kDescriptorVersion)) {
        return fail("version '" + std::string(version) + "' is not " +
                    std::to_string(kDescriptorVersion));
    }
    ModuleDescriptor d;
    bool haveName = false;
    size_t lineNo = 1;
    // nl is the end of the line handled last. A final line without a newline is still read, since
    // nl becomes npos only for the test after it.
    while (nl != std::string_view::npos) {
        bytes.remove_prefix(nl + 1);
        nl = bytes.find('\n');
        std::string_view line = bytes.substr(0, nl);
        ++lineNo;
        if (line.empty()) continue;
        // Only the first '=' separates, so a value may contain more of them: "DESCRIPTION=a=b" has
        // the value "a=b".
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            return fail("line " + std::to_string(lineNo) + " has no '='");
        }
        std::string_view key = line.substr(0, eq);
        std::string value(line.substr(eq + 1));
        // Allows the full 32 bits, more than the 65535 that a .def may ask for.
        auto number = [&](uint32_t *out) {
            auto n = parseNumber(value, 0xFFFFFFFFu);
            if (n) *out = *n;
            return n.has_value();
        };
        // Stays true for an unknown key, which is how such keys are skipped. A repeated key
        // replaces the earlier value, except EXPORT, which adds a name each time.
        bool ok = true;
        if (key == "NAME") {
            d.name = value;
            haveName = true;
        } else if (key == "DESCRIPTION") {
            d.description = value;
        } else if (key == "EXETYPE") {
            d.exeType = value;
        } else if (key == "VERSION") {
            ok = parseVersion(value, &d.versionMajor, &d.versionMinor);
        } else if (key == "STUB") {
            d.stub = value;
        } else if (key == "DATA") {
            d.data = value;
        } else if (key == "HEAPSIZE") {
            ok = number(&d.heapSize);
        } else if (key == "STACKSIZE") {
            ok = number(&d.stackSize);
        } else if (key == "EXPORT") {
            d.exports.push_back(value);
        }
        if (!ok) return fail("bad value '" + value + "' for " + std::string(key));
    }
    if (!haveName || d.name.empty()) return fail("has no NAME");
    return d;
}

// The parser lives only for this call, so viewing the caller's fileName is enough.
std::optional<ModuleDescriptor> parseDefFile(std::string_view text, std::string *error,
                                             std::string_view fileName) {
    return DefParser(fileName).parse(text, error);
}

}  // namespace w16
