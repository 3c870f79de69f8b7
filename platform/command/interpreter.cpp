/*
 * Takes a DOS command line apart and runs it. runLine hands a typed line to runCommandLine, which
 * splits it at the pipes; runSegment puts the redirections in place, and runCommand chooses
 * between a drive change, help, a flow command, an internal command and a program. A batch file is
 * only started there: its lines run from runLine, after the line that named it has returned. Two
 * results are kept apart: errorLevel_ is what the last program left, status_ what the last command
 * amounts to. Ctrl-C arrives as a flag that the code looks at when it is ready to.
 */
#include "interpreter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "command_help.h"
#include "completion.h"
#include "drives.h"
#include "keyboard.h"
#include "drives.h"
#include "keyboard.h"
#include "line_input.h"
#include "parser.h"
#include "session_link.h"

namespace command {

namespace {

// Does no more than set the flag, since little else may be done inside a signal handler. Several
// presses before the flag is taken count as one.
extern "C" void onInterrupt(int) {
    interruptRequested = 1;
}

// The non-empty pieces of s between separators.
std::vector<std::string> splitAt(std::string_view s, char separator) {
    std::vector<std::string> out;
    while (!s.empty()) {
        auto at = s.find(separator);
        // A separator at the very start would give an empty piece, so "a;;b" yields "a" and "b".
        // Callers count on this: searchPlaces reads piece[0] without a test.
        if (at != 0) out.emplace_back(s.substr(0, at));
        // Must come before the remove_prefix: npos + 1 is 0, so the last piece would never be
        // removed and the loop would not end.
        if (at == std::string_view::npos) break;
        s.remove_prefix(at + 1);
    }
    return out;
}

// Undoes a redirection when the command is done.
class Redirected {
  public:
    // Remembers the descriptors in use at this moment, so it has to be made before setIn or setOut
    // is called.
    explicit Redirected(Console &c) : console_(c), in_(c.in()), out_(c.out()) {}
    // A descriptor set during the guard's life belongs to the guard and is closed here; the
    // remembered ones are only put back. Guards may nest, as runSegment's does inside that of a
    // pipe, and each restores what it found.
    ~Redirected() {
        if (console_.in() != in_) ::close(console_.in());
        if (console_.out() != out_) ::close(console_.out());
        console_.setIn(in_);
        console_.setOut(out_);
    }
    // A copy would close the same descriptors a second time.
    Redirected(const Redirected &) = delete;
    Redirected &operator=(const Redirected &) = delete;

  private:
    Console &console_;
    int in_, out_;
};

constexpr const char kVersion[] = "DOS Version 5.00";

}  // namespace

Interpreter::Interpreter(const Setup &setup) : setup_(setup), env_(setup.environment) {
    // The mark stackLow measures from. The interpreter has to be made in an outer function, with
    // the commands running deeper on the same stack.
    stackTop_ = static_cast<const char *>(__builtin_frame_address(0));
    rlimit limit{};
    std::size_t stack = 8 << 20;  // the usual limit, taken when there is none
    if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        stack = static_cast<std::size_t>(limit.rlim_cur);
    // Half the limit: with 8 MiB the commands may use 4 MiB before stackLow reports true. The rest
    // is left for the calls made after the last check.
    stackBudget_ = stack / 2;
    if (!setup.sessionDrives.empty()) {
        // The session's drives, shared with every DOS machine and task; the current drive and
        // directory are this machine's own, where it was started when that is on a drive.
        for (const auto &d : setup.sessionDrives) drives_.add(static_cast<char>(d.letter), d.root);
        // Three tries in order: the drive that holds the start directory, then C:, then the first
        // drive of the session. front() is valid because this branch runs only when the list is
        // not empty.
        if (!drives_.enter(setup.startDir) && !drives_.select('C'))
            drives_.select(static_cast<char>(setup.sessionDrives.front().letter));
    } else {
        drives_.add('C', setup.startDir);
        if (!setup.windowsDir.empty()) drives_.add('D', setup.windowsDir);
        drives_.select('C');
    }
    // A PROMPT inherited from the environment wins. If the user removes the variable later,
    // prompt() falls back to $N$G, not to this value.
    if (!getEnv("PROMPT")) setEnv("PROMPT", std::string("$P$G"));
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a read waiting for a key ends on Ctrl-C
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGQUIT, SIG_IGN);
}

bool Interpreter::stackLow() const {
    const char *here = static_cast<const char *>(__builtin_frame_address(0));
    // Expects a stack that grows downwards. The first test keeps the subtraction from going
    // negative, which the cast would turn into a huge size.
    return stackTop_ > here && static_cast<std::size_t>(stackTop_ - here) > stackBudget_;
}

std::optional<std::string> Interpreter::getEnv(std::string_view name) const {
    std::string key = upper(name);
    for (const auto &e : env_) {
        auto eq = e.find('=');
        // Names compare without regard to case, so an inherited "Path=/bin" answers to "PATH".
        // Entries without '=' are passed over.
        if (eq != std::string::npos && upper(std::string_view(e).substr(0, eq)) == key)
            return e.substr(eq + 1);
    }
    return std::nullopt;
}

// Replaces an entry where it stands or appends a new one, always storing the name in upper case.
// nullopt removes the entry, and does nothing when there is none.
void Interpreter::setEnv(std::string_view name, std::optional<std::string> value) {
    std::string key = upper(name);
    for (auto it = env_.begin(); it != env_.end(); ++it) {
        auto eq = it->find('=');
        if (eq != std::string::npos && upper(std::string_view(*it).substr(0, eq)) == key) {
            if (value)
                *it = key + "=" + *value;
            else
                env_.erase(it);
            // Leaving at once is needed after the erase, which makes the iterator invalid.
            return;
        }
    }
    if (value) env_.push_back(key + "=" + *value);
}

bool Interpreter::takeInterrupt() {
    if (!interruptRequested) return false;
    interruptRequested = 0;
    return true;
}

// Leaves the flag set, unlike takeInterrupt, so a command can stop on Ctrl-C and the caller can
// still see it afterwards.
bool Interpreter::interrupted() const {
    return interruptRequested != 0;
}

std::string Interpreter::prompt() const {
    std::string format = getEnv("PROMPT").value_or("$N$G");
    std::string out;
    // Read once, so that $D and $T in one prompt speak of the same second.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A '$' at the very end has no code after it and is dropped.
        if (format[i] != '$' || i + 1 >= format.size()) {
            if (format[i] != '$') out += format[i];
            continue;
        }
        // Steps over the code letter as well, so it is not copied as text. Raising it makes $p the
        // same as $P.
        char code = upper(format.substr(++i, 1))[0];
        char buf[32];
        switch (code) {
        case 'P': out += drives_.currentDir().text(); break;
        case 'N': out += drives_.current(); break;
        case 'G': out += '>'; break;
        case 'L': out += '<'; break;
        case 'B': out += '|'; break;
        case 'Q': out += '='; break;
        case '$': out += '$'; break;
        case '_': out += "\r\n"; break;
        case 'E': out += '\033'; break;
        case 'H': out += '\b'; break;
        case 'V': out += kVersion; break;
        case 'D':
            std::strftime(buf, sizeof buf, "%a %m-%d-%Y", &tm);
            out += buf;
            break;
        case 'T':
            // The hour is padded with a blank, not a zero: five past nine gives " 9:05:00.00". The
            // hundredths are fixed, as time() counts whole seconds.
            std::snprintf(buf, sizeof buf, "%2d:%02d:%02d.00", tm.tm_hour, tm.tm_min, tm.tm_sec);
            out += buf;
            break;
        default: break;  // DOS ignores a code it does not know
        }
    }
    return out;
}

std::optional<HostPath> Interpreter::existingFile(std::string_view dosName) {
    std::string error;
    auto found = drives_.resolve(dosName, &error);
    if (!found) {
        console_.line(error);
        return std::nullopt;
    }
    // A directory gets the same message as a missing file, so the caller can open whatever is
    // returned as a file.
    if (!found->exists || found->directory) {
        console_.line("File not found");
        return std::nullopt;
    }
    return found;
}

SearchPlaces Interpreter::searchPlaces() const {
    SearchPlaces p;
    // The start directory stands in when the current DOS directory has no host directory.
    p.currentDir = drives_.hostDirectory(drives_.currentDir()).value_or(setup_.startDir);
    p.systemDir = setup_.systemDir;
    p.systemPrograms = setup_.systemPrograms;
    // PATH holds DOS directories separated by semicolons, and host directories, which may be
    // separated by colons as on the host.
    for (const auto &piece : splitAt(getEnv("PATH").value_or(""), ';')) {
        if (piece[0] == '/') {
            // The order of PATH is kept: "C:\DOS;/usr/bin:/bin" gives the host directory of
            // C:\DOS, then /usr/bin, then /bin.
            for (const auto &dir : splitAt(piece, ':')) p.path.push_back(dir);
            continue;
        }
        // Filled by parse but not shown: a PATH entry that cannot be used is skipped silently.
        std::string error;
        if (auto dir = drives_.parse(piece, &error))
            if (auto host = drives_.hostDirectory(*dir)) p.path.push_back(*host);
    }
    return p;
}

void Interpreter::runLine(std::string_view line) {
    // Taken before the line runs. When no batch file was started the function returns early, so an
    // ECHO OFF typed at the prompt stays in force.
    bool echo = echo_;
    runCommandLine(line, Origin::Prompt);
    if (batches_.empty()) return;
    runBatches(0);
    echo_ = echo;  // a batch file's ECHO OFF ends with it, as at DOS
}

void Interpreter::runCommandLine(std::string_view line, Origin origin) {
    std::string_view text = trimLeft(line);
    if (origin == Origin::Batch) {
        if (!text.empty() && text[0] == ':') return;  // a label
        bool quiet = !text.empty() && text[0] == '@';
        if (quiet) text = trimLeft(text.substr(1));
        if (text.empty()) return;
        // Shown before the command runs, so the prompt still has the drive and directory from
        // before a CD on this line.
        if (echo_ && !quiet) console_.text("\n" + prompt() + std::string(text) + "\n");
    } else if (!text.empty() && text[0] == '@') {
        text = trimLeft(text.substr(1));
    }
    if (text.empty()) return;

    auto segments = splitPipeline(text);
    if (segments.size() == 1) {
        runSegment(segments[0]);
        return;
    }
    // A pipe as DOS makes one: each command's output goes to a temporary file, which is the
    // next one's input.
    int previous = -1;
    // The commands run one after the other, each to its end before the next starts. For "DIR |
    // SORT" the first round makes the temporary file and the second, being the last, makes none
    // and writes to the console's own output.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        Segment seg = segments[i];
        int out = -1;
        if (i + 1 < segments.size()) {
            char name[] = "/tmp/dospipe-XXXXXX";
            out = ::mkstemp(name);
            if (out < 0) {
                console_.line("Intermediate file error during pipe");
                // No guard owns this descriptor yet, so it has to be closed by hand.
                if (previous >= 0) ::close(previous);
                status_ = 1;
                return;
            }
            ::unlink(name);
        }
        {
            Redirected undo(console_);
            if (previous >= 0) console_.setIn(previous);
            // A duplicate, because the guard closes what it finds set. The original stays open for
            // the next command, and both share one file position, which is why the file is wound
            // back to its start below.
            if (out >= 0) console_.setOut(::dup(out));
            // The guard now owns the descriptor; forgetting it here prevents a second close.
            previous = -1;
            runSegment(seg);
        }
        if (out >= 0) {
            ::lseek(out, 0, SEEK_SET);
            previous = out;
        }
    }
}

int Interpreter::runSegment(const Segment &segment) {
    Redirected undo(console_);
    const Redirection &r = segment.redirection;
    auto open = [&](const std::string &name, bool output) -> int {
        std::string device = deviceName(name);
        if (device == "NUL") return ::open("/dev/null", output ? O_WRONLY : O_RDONLY | O_CLOEXEC);
        // Duplicates the process's own input or output, since the guard will close the descriptor
        // it is given.
        if (device == "CON") return ::dup(output ? 1 : 0);
        std::string error;
        auto found = drives_.resolve(name, &error);
        if (!found || found->directory || (!output && !found->exists)) return -1;
        int flags = output ? O_WRONLY | O_CREAT | (r.append ? O_APPEND : O_TRUNC) : O_RDONLY;
        return ::open(found->host.c_str(), flags | O_CLOEXEC, 0666);
    };
    // Input comes first: when it is missing, the output file has not yet been created or emptied.
    if (!r.input.empty()) {
        int fd = open(r.input, false);
        if (fd < 0) {
            console_.line("File not found");
            return status_ = 1;
        }
        console_.setIn(fd);
    }
    if (!r.output.empty()) {
        int fd = open(r.output, true);
        if (fd < 0) {
            console_.line("File creation error");
            return status_ = 1;
        }
        console_.setOut(fd);
    }
    return runCommand(segment.text);
}

int Interpreter::runCommand(std::string_view text) {
    Invocation inv = splitCommand(text);
    if (inv.name.empty()) return status_;
    std::string name = upper(inv.name);
    // "A:" alone selects a drive.
    if (name.size() == 2 && name[1] == ':' && trim(inv.tail).empty()) {
        if (!drives_.select(name[0])) {
            console_.line(kInvalidDrive);
            return status_ = 1;
        }
        // Success gives the last program's exit code, not 0. After a program that ended with 3, a
        // good drive change leaves 3 as the status.
        return status_ = errorLevel_;
    }
    if (asksForHelp(name, inv.tail)) {
        console_.text(internalHelp(name));
        return status_ = errorLevel_;
    }
    if (name == "IF") return runIf(inv.tail);
    if (name == "FOR") return runFor(inv.tail);
    if (name == "CALL") return runCall(inv.tail);
    if (name == "GOTO") return status_ = runGoto(inv.tail);
    if (name == "SHIFT") return status_ = runShift();
    if (isInternalCommand(name)) return runInternal(name, inv.tail);
    return runExternal(inv);
}

int Interpreter::runInternal(const std::string &name, std::string_view tail) {
    InternalCommand cmd = findInternal(name);
    int rc = cmd ? cmd(*this, tail) : 0;
    if (!cmd) console_.line("Bad command or file name");
    // A failing internal command changes only the status. With an ERRORLEVEL of 3, a failed REN
    // gives status 1, and IF ERRORLEVEL still goes by the 3.
    return status_ = rc != 0 ? rc : errorLevel_;
}

std::optional<FoundProgram> Interpreter::find(const std::string &name,
                                              const SearchPlaces &places) const {
    if (name.find_first_of("\\:") == std::string::npos) return findProgram(name, places);
    // A DOS path: only its own directory is looked in.
    auto cut = name.find_last_of("\\:");
    // The separator stays with the directory part, so "D:EDIT" is looked for in "D:" and "\EDIT"
    // in "\".
    std::string dirPart = name.substr(0, cut + 1);
    if (dirPart.size() > 1 && dirPart.back() == '\\') dirPart.pop_back();
    std::string error;
    auto dir = drives_.parse(dirPart, &error);
    if (!dir) return std::nullopt;
    auto host = drives_.hostDirectory(*dir);
    if (!host) return std::nullopt;
    return findInDirectory(*host, name.substr(cut + 1), true);
}

int Interpreter::runExternal(const Invocation &inv) {
    const std::string &name = inv.name;
    SearchPlaces places = searchPlaces();
    std::optional<FoundProgram> found = find(name, places);
    if (!found) {
        console_.line("Bad command or file name");
        // ERRORLEVEL keeps its old value, because no program ran.
        return status_ = kNotFoundExitCode;
    }
    if (found->batch) {
        startBatch(found->path, inv, false);
        return status_ = errorLevel_;
    }
    ProgramRun run;
    run.path = found->path;
    run.name = name;
    run.tail = inv.tail;
    run.arguments = hostArguments(inv.tail, drives_);
    run.environment = env_;
    run.directory = places.currentDir;
    run.in = console_.in();
    run.out = console_.out();
    bool interrupted = false;
    {
        ConsoleKeysLent lent;  // the program finds Ctrl-Z and Ctrl-D as the user set them
        // Leaving this block ends the loan of the keys before anything more is written to the
        // console.
        errorLevel_ = runProgram(run, terminal_, &interrupted);
    }
    if (interrupted) {
        interruptRequested = 1;  // a batch file that ran it asks whether to go on
        console_.text("\n");
    }
    return status_ = errorLevel_;
}

void Interpreter::interactive(const std::string &historyFile, SessionLink *session) {
    LineInput input(historyFile, session);
    // Whoever typed a line into the window waits for the prompt to come back.
    dos::actOnKeys(true);
    // Looks at drives_ on each call, so completion follows a change of drive or directory.
    input.setCompleter([this](std::string_view word) { return completeFileName(drives_, word); });
    // Said once, on a line of its own, the moment the session's end is known.
    auto sessionEnded = [&] {
        console_.line("The session has ended; EXIT leaves the prompt.");
    };
    std::string line;
    while (!exit_) {
        if (session && session->ended()) sessionEnded();
        auto r = input.read(echo_ ? prompt() : std::string(), line);
        // The line editor showed the prompt and the typed line on the terminal itself.
        if (input.editing()) console_.screenOnly(echo_ ? prompt() : std::string());
        if (r == LineInput::Result::End) {
            if (input.showsLine()) console_.text("\n");
            break;
        }
        if (r == LineInput::Result::EndKey) {
            // On a terminal Ctrl-D is a key, not the end of the input that DOS would take as
            // EXIT: it would end a session nobody asked to end.
            console_.text("\n");
            console_.line("Type EXIT to leave the prompt.");
            continue;
        }
        if (r == LineInput::Result::SessionEnded) {
            console_.text("\n");
            sessionEnded();
            continue;
        }
        if (r == LineInput::Result::Interrupted) {
            // As at DOS: the line is dropped and a new prompt starts on a new line.
            console_.text("^C\n");
            continue;
        }
        if (input.editing()) console_.screenOnly(line + "\n");
        if (trim(line).empty()) continue;
        runLine(line);
        // Sets the output apart from the next prompt with an empty line. It is left out after
        // EXIT, when no prompt follows.
        if (echo_ && input.showsLine() && !exit_) console_.text("\n");
    }
}

}  // namespace command
