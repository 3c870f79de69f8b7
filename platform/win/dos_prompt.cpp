#include "dos_prompt.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text_helpers.h"

namespace wincmd {

namespace {

using common::lower;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool hasDosExtension(std::string_view s) {
    if (s.size() <= 4) return false;
    std::string ext = lower(s.substr(s.size() - 4));
    return ext == ".exe" || ext == ".com";
}

// The names to try for one DOS name, best first, without repeats.
std::vector<std::string> candidates(std::string_view name) {
    std::vector<std::string> out;
    auto add = [&](std::string s) {
        if (s.empty()) return;
        for (auto &o : out)
            if (o == s) return;
        out.push_back(std::move(s));
    };
    add(std::string(name));
    add(lower(name));
    if (hasDosExtension(name)) {
        std::string_view base = name.substr(0, name.size() - 4);
        add(std::string(base));
        add(lower(base));
    }
    return out;
}

bool isProgram(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> findIn(const std::string &dir, std::string_view name) {
    for (const auto &c : candidates(name)) {
        std::string path = dir.empty() ? c : (dir == "/" ? "/" + c : dir + "/" + c);
        if (isProgram(path)) return path;
    }
    return std::nullopt;
}

// SIGINT and SIGQUIT belong to the program while it runs, not to the prompt.
class IgnoreInterrupts {
  public:
    IgnoreInterrupts() {
        struct sigaction ign {};
        ign.sa_handler = SIG_IGN;
        sigemptyset(&ign.sa_mask);
        sigaction(SIGINT, &ign, &oldInt_);
        sigaction(SIGQUIT, &ign, &oldQuit_);
    }
    ~IgnoreInterrupts() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGQUIT, &oldQuit_, nullptr);
    }
    IgnoreInterrupts(const IgnoreInterrupts &) = delete;
    IgnoreInterrupts &operator=(const IgnoreInterrupts &) = delete;

  private:
    struct sigaction oldInt_ {};
    struct sigaction oldQuit_ {};
};

// Reads one line byte by byte, so that what follows it on standard input is left for the
// programs the prompt runs. False at the end of the input with nothing read.
bool readLine(int fd, std::string &line) {
    line.clear();
    bool any = false;
    for (;;) {
        char c;
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return any;
        any = true;
        if (c == '\n') break;
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

DosLine splitDosLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    size_t start = 0;
    while (start < line.size() && isBlank(line[start])) ++start;
    size_t end = start;
    while (end < line.size() && !isBlank(line[end])) ++end;
    return DosLine{std::string(line.substr(start, end - start)), std::string(line.substr(end))};
}

std::vector<std::string> splitTailWords(std::string_view tail) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < tail.size()) {
        while (i < tail.size() && isBlank(tail[i])) ++i;
        size_t start = i;
        while (i < tail.size() && !isBlank(tail[i])) ++i;
        if (i > start) words.emplace_back(tail.substr(start, i - start));
    }
    return words;
}

std::optional<std::string> findProgram(std::string_view name, const SearchPlaces &places) {
    if (name.empty()) return std::nullopt;
    auto slash = name.rfind('/');
    if (slash != std::string_view::npos) {
        std::string dir(name.substr(0, slash));
        if (name[0] != '/') dir = places.currentDir + (dir.empty() ? "" : "/" + dir);
        if (name[0] == '/' && dir.empty()) dir = "/";
        return findIn(dir, name.substr(slash + 1));
    }
    if (auto p = findIn(places.currentDir, name)) return p;
    if (auto p = findIn(places.systemDir, name)) return p;
    std::string_view path = places.path;
    while (true) {
        auto colon = path.find(':');
        std::string dir(path.substr(0, colon));
        // An empty entry of PATH stands for the current directory.
        if (auto p = findIn(dir.empty() ? places.currentDir : dir, name)) return p;
        if (colon == std::string_view::npos) break;
        path.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

std::optional<int> DosPrompt::runLine(std::string_view text) {
    DosLine line = splitDosLine(text);
    if (line.name.empty()) return 0;
    if (lower(line.name) == "exit") return std::nullopt;
    auto path = findProgram(line.name, places_);
    if (!path) {
        std::fputs("Bad command or file name\n", stdout);
        std::fflush(stdout);
        return kNotFoundExitCode;
    }
    return runProgram(*path, line);
}

int DosPrompt::runProgram(const std::string &path, const DosLine &line) {
    std::vector<std::string> words = splitTailWords(line.tail);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(line.name.c_str()));
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    std::fflush(nullptr);
    IgnoreInterrupts quiet;
    pid_t pid = ::fork();
    if (pid < 0) {
        std::fprintf(stderr, "win dos: cannot start %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    if (pid == 0) {
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        // The DOS run time takes this as its command tail only in the process it names, so
        // that a host program's own children are not given it.
        std::string cmdTail = std::to_string(::getpid()) + ":" + line.tail;
        ::setenv("DOS_CMDTAIL", cmdTail.c_str(), 1);
        ::setenv("WIN_SESSION", sessionDir_.c_str(), 1);
        ::execv(path.c_str(), argv.data());
        std::fprintf(stderr, "win dos: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
        std::fflush(stderr);
        ::_exit(126);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "win dos: lost %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

int DosPrompt::loop() {
    bool prompt = ::isatty(STDIN_FILENO);
    int last = 0;
    std::string text;
    for (;;) {
        if (prompt) {
            std::fputs("C:\\> ", stdout);
            std::fflush(stdout);
        }
        if (!readLine(STDIN_FILENO, text)) {
            if (prompt) std::fputs("\n", stdout);  // the end of input left the cursor there
            break;
        }
        auto code = runLine(text);
        if (!code) break;
        if (!splitDosLine(text).name.empty()) last = *code;
    }
    std::fflush(stdout);
    return last;
}

}  // namespace wincmd
