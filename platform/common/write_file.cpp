/*
 * Writes the new contents in full to a temporary file and only then renames it, so that a failed
 * write leaves the old file as it was.
 */
#include "write_file.h"

#include <cstdio>
#include <fstream>

namespace common {

bool writeFileWhole(const std::string &path, std::string_view bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) ||
            !out.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The stream's block has ended, so the file is closed before it is renamed.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace common
