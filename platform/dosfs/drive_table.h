// A table of drives: each drive letter is rooted at a host directory, and has a current
// directory of its own, as every DOS drive has. A DOS path is read against them and found on
// the host through the DOS names of the host's files (dos_names.h); a host path is given the
// DOS path it has on the drives.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dosfs {

// What the prompt says of a drive letter it has no drive for.
inline constexpr const char *kInvalidDrive = "Invalid drive";

// A path on a drive, its parts in capitals, with no "." or "..".
struct DosPath {
    char drive = 'C';
    std::vector<std::string> parts;

    std::string text() const;  // "C:\DIR\FILE.TXT", "C:\" for the root
    bool root() const { return parts.empty(); }
    DosPath parent() const;
    DosPath child(const std::string &name) const;
};

// Where a DOS path is on the host. The last part need not exist (a file about to be made):
// then `host` is the host directory it would be made in and the lower-cased name, and `exists`
// is false.
struct HostPath {
    DosPath dos;
    std::string host;
    bool exists = false;
    bool directory = false;
};

class Drives {
  public:
    // Adds a drive rooted at an existing host directory.
    void add(char letter, std::string hostRoot);
    bool has(char letter) const;
    const std::string &root(char letter) const { return drives_.at(letter).root; }

    char current() const { return current_; }
    bool select(char letter);  // false for a drive that does not exist

    // The current directory of a drive (the current drive for 0).
    const DosPath &currentDir(char letter = 0) const;
    void setCurrentDir(const DosPath &path);

    // Reads a DOS path typed by the user: a drive and a leading backslash are optional, "."
    // and ".." are applied (".." of a root stays the root), and a part longer than DOS allows
    // is cut as DOS cuts it (8 and 3 characters). nullopt with the message DOS gives for a
    // drive that does not exist.
    std::optional<DosPath> parse(std::string_view text, std::string *error) const;

    // Finds a DOS path on the host. nullopt with "Path not found" when a directory on the
    // way does not exist.
    std::optional<HostPath> locate(const DosPath &path, std::string *error) const;

    // parse and locate in one.
    std::optional<HostPath> resolve(std::string_view text, std::string *error) const;

    // The host directory of a DOS directory that exists, if any.
    std::optional<std::string> hostDirectory(const DosPath &path) const;

    // The DOS path of a host path (made absolute and without links first) on the drive whose
    // root holds it most nearly (the longest such root), each part by its DOS name. A last
    // part that does not exist yet must be a DOS name as it stands. nullopt for a path on no
    // drive.
    std::optional<DosPath> dosPathOf(const std::string &hostPath) const;

    // Makes the drive and directory of a host directory current, when it lies on a drive.
    bool enter(const std::string &hostDir);

    // The drives in the order of their letters: letter and host root.
    std::vector<std::pair<char, std::string>> list() const;

  private:
    struct Drive {
        std::string root;
        DosPath cwd;
    };
    std::map<char, Drive> drives_;
    char current_ = 'C';
};

}  // namespace dosfs
