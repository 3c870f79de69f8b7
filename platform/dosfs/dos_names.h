// DOS file names for host files: every host file of a drive is seen under an 8.3 name, and DOS
// wildcards match those names.
//
// A host name that is already a DOS name (one to eight name characters, optionally a dot and
// one to three more; letters of either case, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~) is seen
// in capitals: README.md is README.MD. Any other name gets an alias of up to six of its
// characters, "~" and a number, and the first three characters of its extension:
// CMakeLists.txt is CMAKEL~1.TXT. Numbers are handed out in the order of the host names, so the
// same directory always gives the same aliases. Names beginning with a dot are hidden files and
// are not seen at all.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text_helpers.h"

namespace dosfs {

using common::lower;
using common::upper;

// True when `name` is a DOS name as it stands (in any case).
bool isDosName(std::string_view name);

// A host directory's entry as DOS sees it.
struct DirEntry {
    std::string host;      // the host name
    std::string dosName;   // NAME.EXT in capitals
    bool directory = false;
    std::uint64_t size = 0;
    std::time_t modified = 0;
};

// The entries of a host directory, in the order of their host names, each with its DOS name.
// Entries that are neither files nor directories (sockets, devices) are left out, since DOS
// knows no such files. Empty when the directory cannot be read.
std::vector<DirEntry> listDirectory(const std::string &hostDir);
// The DOS name listDirectory gives the entry hostName of hostDir, without looking at every
// entry when it can: a name that is a DOS name keeps it unless an entry before it differs from
// it in case alone. Nullopt when the directory lists no such entry.
std::optional<std::string> dosNameIn(const std::string &hostDir, const std::string &hostName);

// The name and extension of a DOS name: "README.MD" is {"README", "MD"}.
std::pair<std::string, std::string> splitDosName(std::string_view name);

// Whether a DOS name matches a DOS wildcard pattern, as DOS matches them: each half is padded,
// "*" stands for the rest of its half and "?" for one character or none at the end.
bool wildcardMatch(std::string_view pattern, std::string_view name);
bool hasWildcards(std::string_view pattern);

}  // namespace dosfs
