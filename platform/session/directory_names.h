// What names the directories of WinExec's search hold, kept while the kernel says they have not
// changed (inotify), so that a search through a long PATH asks the file system only about the
// directories that hold the name. A name it knows is still checked on the file system; one it
// knows to be absent is not.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "unique_fd.h"

namespace session {

class DirectoryNames {
  public:
    DirectoryNames();

    // Forgets what it knew of the directories that have changed: once before a search.
    void takeChanges();
    // Whether the directory holds an entry of exactly this name (anyCase false) or of this name
    // in any letter case (true); nullopt when it cannot be told without asking the file system
    // (no watch on it: it does not exist, or no more can be watched). A yes can be a false one.
    std::optional<bool> mayHold(const std::string &dir, const std::string &name, bool anyCase);

  private:
    struct Listing {
        int watch = -1;  // -1: a directory on a file system that does not tell every change
        std::vector<uint64_t> exact, folded;  // sorted hashes of the names, and of them in capitals
    };
    static constexpr size_t kMaxDirectories = 64;
    static constexpr size_t kMaxNames = 20000;  // in one directory kept (16 bytes each)
    Listing *listing(const std::string &dir);
    void unwatch(int watch);  // a watch that no listing kept uses

    common::UniqueFd inotify_;
    std::map<std::string, Listing> listings_;
};

}  // namespace session
