// COMMAND: the DOS command interpreter, a DOS program of the platform.
//
//   COMMAND                 reads commands at the prompt until EXIT
//   COMMAND /C LINE         runs one line (a batch file's name included) and ends with the
//                           exit code of what ran
//
// In a session (WIN_SESSION) the drives are the session's, and the current drive and directory
// those of the host directory it was started in; on plain DOS, drive C: is that directory.
#include <dos.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

#include "conventional_memory.h"
#include "drives.h"
#include "interpreter.h"
#include "session_link.h"

extern char **environ;

namespace {

// The raw command tail, as the PSP holds it.
std::string commandTail() {
    const unsigned char *psp = dos::memoryAt(dos::linearAddress(dos::kPspSegment, 0), 0x100);
    std::size_t length = psp[dos::kPspTail];
    return std::string(reinterpret_cast<const char *>(psp + dos::kPspTail + 1), length);
}

std::string directoryOf(const std::string &path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::vector<std::string> systemPrograms() {
    std::vector<std::string> out;
    std::string_view list = COMMAND_SYSTEM_PROGRAMS;
    while (!list.empty()) {
        auto semi = list.find(':');
        out.emplace_back(list.substr(0, semi));
        if (semi == std::string_view::npos) break;
        list.remove_prefix(semi + 1);
    }
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    command::Setup setup;
    char buf[PATH_MAX];
    setup.startDir = ::getcwd(buf, sizeof buf) ? buf : "/";
    if (const char *session = std::getenv("WIN_SESSION"))
        if (::realpath(session, buf)) setup.windowsDir = buf;
    if (::realpath("/proc/self/exe", buf)) setup.systemDir = directoryOf(buf);
    setup.systemPrograms = systemPrograms();
    for (char **e = environ; e && *e; ++e) setup.environment.emplace_back(*e);

    // The switches DOS knows: /C LINE runs the line, /P and /E:size change nothing here.
    std::string tail = commandTail();
    std::string_view rest = tail;
    std::optional<std::string> line;
    for (;;) {
        while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
        if (rest.size() < 2 || rest[0] != '/') break;
        char sw = command::upper(rest.substr(1, 1))[0];
        if (sw == 'C') {
            rest.remove_prefix(2);
            line = std::string(rest);
            break;
        }
        std::size_t end = rest.find_first_of(" \t/", 1);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }

    command::SessionLink session(setup.windowsDir);
    setup.sessionDrives = session.drives();
    command::Interpreter interpreter(setup);
    // Made once the interpreter holds the terminal (a change of its modes from the background
    // would stop this process), undone before it lets it go.
    command::ConsoleKeys keys;
    if (line) {
        interpreter.runLine(*line);
        return interpreter.exitCode();
    }
    std::string history = setup.windowsDir.empty() ? "" : setup.windowsDir + "/.dos_history";
    interpreter.interactive(history, &session);
    return interpreter.exitCode();
}
