#include "dos_prompt.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "session_dir.h"

namespace wincmd {

std::string execDosPrompt(const std::string &sessionDir, const std::string &tail) {
    std::string program = executableDir() + "/command";
    if (::setenv("WIN_SESSION", sessionDir.c_str(), 1) != 0)
        return std::string("cannot set WIN_SESSION: ") + std::strerror(errno);
    // The prompt starts as DOS starts without an AUTOEXEC.BAT, with no PATH. The host's PATH
    // is no DOS path: taken over, it would make a host program of the same name answer for
    // a DOS command that the prompt does not have (FIND, MORE...). `PATH /usr/bin` at the
    // prompt reaches the host's programs on purpose.
    if (::unsetenv("PATH") != 0) return std::string("cannot unset PATH: ") + std::strerror(errno);
    // The DOS run time takes the raw tail from the process it names: this one, after the exec.
    std::string cmdTail = std::to_string(::getpid()) + ":" + tail;
    if (::setenv("DOS_CMDTAIL", cmdTail.c_str(), 1) != 0)
        return std::string("cannot set DOS_CMDTAIL: ") + std::strerror(errno);
    char name[] = "command";
    char *argv[] = {name, nullptr};
    ::execv(program.c_str(), argv);
    return "cannot run " + program + ": " + std::strerror(errno);
}

}  // namespace wincmd
