#include "own_path.h"

#include <limits.h>
#include <unistd.h>

namespace common {

const std::string &ownExecutablePath() {
    static const std::string path = [] {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
        // A full buffer may be a cut path: no path is better than a wrong one.
        return n > 0 && static_cast<size_t>(n) < sizeof buf ? std::string(buf, static_cast<size_t>(n))
                                                            : std::string();
    }();
    return path;
}

}  // namespace common
