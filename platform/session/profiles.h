// The session's profile files: WIN.INI and the private ones, which lie in the Windows directory
// when named without a directory, read and written by the rules of profile.h. Every call reads
// the file anew: a program or the user may change a file between two calls, and a change of the
// same size within the file system's clock tick would not show in its time stamps, so nothing is
// kept that could go stale.
#pragma once

#include <optional>
#include <string>

#include "profile.h"
#include "wire.h"

namespace session {

class ProfileFiles {
  public:
    explicit ProfileFiles(std::string windowsDir) : dir_(std::move(windowsDir)) {}

    // The file's path: WIN.INI for an empty name, found in any letter case.
    std::string path(const std::string &file) const;
    // The parsed file; a missing file is empty. nullopt with *error when it cannot be read.
    std::optional<profile::File> read(const std::string &file, std::string *error) const;
    // WriteProfileString and its private form: sets a value, or removes a key (no value) or a
    // section (no key). *error says why when the value would not read back (BadValue) or the
    // file cannot be read or replaced (Failed).
    enum class Written { Yes, BadValue, Failed };
    Written write(const wire::WriteProfileString &r, std::string *error) const;

  private:
    std::string dir_;
};

}  // namespace session
