// A fresh temporary directory of one test's own. Several runs of the suite share the machine, so
// a test never writes a fixed name into the system's temporary directory: it makes one of these
// (unique, mode 0700, under $TMPDIR or /tmp) and everything it writes goes inside. The directory
// and all in it are removed when the object goes.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testing_support {

class TempDir {
  public:
    explicit TempDir(std::string_view prefix = "relay-test") {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + ".XXXXXX")).string();
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp " + tmpl + ": " + std::strerror(errno));
        path_ = tmpl;
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    const std::filesystem::path &path() const { return path_; }
    std::string str() const { return path_.string(); }
    // The path of a name inside the directory.
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

}  // namespace testing_support
