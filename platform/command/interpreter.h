// The command interpreter: its state (drives, environment, ECHO, ERRORLEVEL, the batch files
// being run) and the running of one line, as COMMAND.COM runs it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "console.h"
#include "drives.h"
#include "kernel_requests.h"
#include "parser.h"
#include "programs.h"

namespace command {

class SessionLink;

// What the interpreter finds in its surroundings when it starts.
struct Setup {
    std::string startDir;       // the host directory it was started in
    std::string windowsDir;     // the session's directory (none when empty)
    // The session's drives. Without a session, C: is startDir and D: the windowsDir.
    std::vector<wire::DriveSnap> sessionDrives;
    std::string systemDir;      // where the system's programs are
    std::vector<std::string> systemPrograms;
    std::vector<std::string> environment;  // NAME=value, as inherited
};

// How deep batch files may CALL one another: DOS keeps a context for each in its memory and
// ends the batch job when it has no room for another. The interpreter's own limit is its
// stack, which every CALL (and every IF before it) goes deeper into: besides this count, a
// CALL or an IF is refused once half of the stack is in use, and a CALL that would make the
// lines of the batch files held in memory more than kMaxBatchBytes.
inline constexpr std::size_t kMaxCallDepth = 1000;
inline constexpr std::size_t kMaxBatchBytes = 64 << 20;
inline constexpr const char *kCallTooDeep = "Insufficient memory: CALL nested too deeply";

class Interpreter {
  public:
    explicit Interpreter(const Setup &setup);

    // Runs one line typed at the prompt (or given with /C); a batch file it names runs to its
    // end before this returns.
    void runLine(std::string_view line);

    // The prompt as PROMPT's $ codes make it.
    std::string prompt() const;

    // Reads lines at the prompt until EXIT or the end of the input (at a terminal, Ctrl-D is a
    // key, not the end). `historyFile` keeps the lines across runs (none when empty). The
    // session, when given, is watched: its end is told the moment it comes.
    void interactive(const std::string &historyFile, SessionLink *session = nullptr);

    // The exit code a /C run ends with: the exit code of the last program unless the last
    // command failed (1 for an internal command, 127 for no such command).
    int exitCode() const { return status_; }
    int errorLevel() const { return errorLevel_; }
    bool exitRequested() const { return exit_; }

    // For the internal commands.
    Console &console() { return console_; }
    Drives &drives() { return drives_; }
    std::optional<std::string> getEnv(std::string_view name) const;
    void setEnv(std::string_view name, std::optional<std::string> value);
    const std::vector<std::string> &environment() const { return env_; }
    bool echo() const { return echo_; }
    void setEcho(bool on) { echo_ = on; }
    bool inBatch() const { return !batches_.empty(); }
    BatchFile *currentBatch() { return batches_.empty() ? nullptr : &batches_.back(); }
    void requestExit() { exit_ = true; }
    // True once Ctrl-C was pressed; clears it.
    bool takeInterrupt();
    // Ctrl-C seen by a command that stops on it (DIR /P, TYPE, PAUSE).
    bool interrupted() const;

    // A command that reads a file: says "File not found" (or what else was wrong) and gives
    // nullopt when it does not exist.
    std::optional<HostPath> existingFile(std::string_view dosName);

  private:
    enum class Origin { Prompt, Batch };
    void runCommandLine(std::string_view line, Origin origin);
    // A command with its redirections already in place. Gives its status.
    int runCommand(std::string_view text);
    int runSegment(const Segment &segment);
    int runInternal(const std::string &name, std::string_view tail);
    int runExternal(const Invocation &inv);
    int runIf(std::string_view tail);
    int runFor(std::string_view tail);
    int runCall(std::string_view tail);
    int runGoto(std::string_view tail);
    int runShift();
    void startBatch(const std::string &path, const Invocation &inv, bool call);
    void runBatches(std::size_t depth);
    bool askTerminateBatch();
    SearchPlaces searchPlaces() const;
    // True when the stack has less room left than a CALL or an IF may need.
    bool stackLow() const;
    // What a typed name stands for: looked for along the search places, or, for a DOS path,
    // in its own directory.
    std::optional<FoundProgram> find(const std::string &name, const SearchPlaces &places) const;

    Setup setup_;
    Console console_;
    Drives drives_;
    Terminal terminal_;
    std::vector<std::string> env_;
    std::vector<BatchFile> batches_;
    bool echo_ = true;
    bool exit_ = false;
    bool inFor_ = false;
    int errorLevel_ = 0;
    int status_ = 0;
    const char *stackTop_ = nullptr;  // where the stack stood when the interpreter was made
    std::size_t stackBudget_ = 0;     // how far below that the commands may go
};

// The internal commands that are no part of the flow of a batch file.
// Each gives 0, or 1 when it failed (after saying why).
using InternalCommand = int (*)(Interpreter &, std::string_view tail);
InternalCommand findInternal(std::string_view name);

}  // namespace command
