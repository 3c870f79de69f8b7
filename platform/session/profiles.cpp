/*
 * Reads and writes share one route: path() turns the file name into a path, read() parses the
 * whole text, and write() changes that parsed copy and replaces the file with all of it.
 */
#include "profiles.h"

#include "program_search.h"

namespace session {

std::string ProfileFiles::path(const std::string &file) const {
    std::string name = file.empty() ? "WIN.INI" : file;
    if (name.find('/') != std::string::npos) return name;
    std::string found = findFileAnyCase(dir_, name);
    // With no match the name is kept as given, so a write creates the file under that spelling.
    return found.empty() ? dir_ + "/" + name : found;
}

std::optional<profile::File> ProfileFiles::read(const std::string &file,
                                                std::string *error) const {
    std::string text;
    if (!profile::readFile(path(file), &text, error)) return std::nullopt;
    return profile::File::parse(text);
}

ProfileFiles::Written ProfileFiles::write(const wire::WriteProfileString &r, std::string *error) const {
    std::string p = path(r.file);
    auto f = read(r.file, error);
    // Stop here: carrying on with empty text would replace the existing file with just the new
    // entry.
    if (!f) return Written::Failed;
    if (!r.hasKey)
        f->removeSection(r.section);
    else if (!r.hasValue)
        f->removeKey(r.section, r.key);
    else if (!f->set(r.section, r.key, r.value)) {
        *error = "a value with a line break for [" + r.section + "] " + r.key + " in " + p;
        return Written::BadValue;
    }
    return profile::writeFileAtomic(p, f->text(), error) ? Written::Yes : Written::Failed;
}

}  // namespace session
