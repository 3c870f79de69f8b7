// Profile (INI) files: WIN.INI and the private profile files behind GetProfileString,
// WriteProfileString and their private forms.
//
// A File keeps the text line by line, each line with its own line ending, so text() gives back
// the input byte for byte and a change rewrites only the lines it must.
//
// Reading rules:
// - A section starts at a line whose first non-blank character is '[' and that has a ']'; its name
//   is what lies between the '[' and the first ']', blanks around it ignored. Anything after the
//   ']' is ignored.
// - An entry is a line with a '=' whose text before the first '=' is a non-empty key (blanks
//   around the key and around the value are ignored).
// - Lines starting with ';' are comments. Other lines are kept and ignored, and so are entries
//   before the first section.
// - Section and key names are compared without regard to ASCII case; the names passed in have
//   their outer blanks ignored too.
// - When a section appears more than once, only its first appearance is used: lookups, keys(),
//   set() and removeKey() work there. removeSection() removes every appearance, so that the
//   section is gone afterwards. When a key appears more than once in a section, the first wins;
//   removeKey() removes every one of them.
// - Values are byte strings, never converted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

class File {
  public:
    // Never fails: lines it does not understand are kept verbatim.
    static File parse(std::string_view text);

    std::optional<std::string> get(std::string_view section, std::string_view key) const;

    // The keys of a section in file order, spelled as in the file, each once.
    std::vector<std::string> keys(std::string_view section) const;

    // Sets a key's value. An existing key's line is rewritten as `key=value`, keeping the key's
    // spelling in the file. A new key goes after the section's last entry (so before any
    // trailing comments and blank lines), or right after the header of a section without
    // entries. A missing section is added at the end of the file, after a blank line.
    // Returns false, with the reason in *error and the file unchanged, when the section name is
    // empty or has ']', the key is empty, has '=' or starts with ';' or '[', or any of the
    // three has a CR or LF: such a line would not read back as what was written.
    bool set(std::string_view section, std::string_view key, std::string_view value,
             std::string *error = nullptr);

    void removeKey(std::string_view section, std::string_view key);
    // Removes the section's header and every line up to the next section, for each appearance.
    void removeSection(std::string_view section);

    // The whole file again. Lines this object added end the way the file's first line ending
    // does (CRLF when the file has none), and a last line without an ending gets one before a
    // line is appended after it.
    std::string text() const;

  private:
    enum class Kind { Blank, Comment, Section, Entry, Other };
    struct Line {
        std::string body;  // the line without its ending
        std::string eol;   // "\r\n", "\n", or "" / "\r" on a last line without LF
        Kind kind = Kind::Other;
        std::string name;   // section name or key, trimmed
        std::string value;  // entry value, trimmed
    };
    static Line makeLine(std::string body, std::string eol);

    size_t findSection(std::string_view name) const;  // header index, or npos
    size_t sectionEnd(size_t header) const;           // index past the section's last line
    void endLine(size_t index);                       // gives a last line its missing ending

    std::vector<Line> lines_;
    std::string eol_ = "\r\n";
};

// The largest profile file read or written: Windows 3.0's were at most 64 KB; room to spare.
inline constexpr uint64_t kMaxFileSize = 1u << 20;

// Reads a whole file. A missing file reads as empty text and succeeds; any other failure gives
// false with a message naming the path and the system's reason, and so does a file larger than
// kMaxFileSize (a file's size is no reason to take the memory for it) and one that is not a
// regular file: a FIFO or a device is refused without being waited on.
bool readFile(const std::string &path, std::string *text, std::string *error);

// Replaces a file atomically: the text goes to a new file with a unique name in the same
// directory (common::createTemporary's), is written fully and flushed to disk, and is then
// renamed over the old file, so a crash leaves either the old file or the new one. The new file
// gets the old one's permission bits, or 0600 when there was none. A symbolic link is written
// through: its target is replaced and the link stays. Fails where an ordinary write to the file
// would (a file its permission bits keep from being written, one that is not a regular file),
// and for a text longer than kMaxFileSize, which readFile would refuse. On failure: false with a
// message, the old file untouched and no temporary file left behind.
bool writeFileAtomic(const std::string &path, std::string_view text, std::string *error);

// The temporary files that writeFileAtomic leaves in dir when the process dies half way through
// a write (common::isTemporaryName's, a regular file): removes them and returns the names it
// removed. Any other file, hidden or not, stays.
std::vector<std::string> removeLeftovers(const std::string &dir);

}  // namespace profile
