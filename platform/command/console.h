// The interpreter's standard input and output. What the interpreter says goes out as DOS text
// (every line feed as CR LF); file contents (TYPE, COPY to CON) go out as they are. Redirection
// swaps the descriptors for the time of one command.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace command {

// Set by the interpreter's SIGINT handler (Ctrl-C); a wait for a key or a line ends on it.
extern volatile int interruptRequested;

// Waits until fd can be read or Ctrl-C comes. SIGINT is let in only inside the wait, so that
// one that comes just before it is not lost. False for Ctrl-C.
bool waitForInput(int fd);

// The same, watching a second descriptor beside it (none when -1): what ended the wait.
enum class Waited { Input, Interrupt, Other };
Waited waitForInput(int fd, int other);

// While it lives, the terminal at standard input (when it is one) hands its suspend character
// over as a character instead of acting on it: to DOS, Ctrl-Z typed at the console is the end
// of a file (COPY CON), and the interpreter cannot be suspended anyway. The terminal's own
// setting comes back when it ends, and for the programs the interpreter runs (SuspendKeyLent).
class SuspendKeyRead {
  public:
    SuspendKeyRead();
    ~SuspendKeyRead();
    SuspendKeyRead(const SuspendKeyRead &) = delete;
    SuspendKeyRead &operator=(const SuspendKeyRead &) = delete;

    // Makes the suspend character a character again where something else (the line editor,
    // as it switches the terminal's modes) gave it back its own.
    static void renew();

  private:
    bool active_ = false;
};

// While it lives, a SuspendKeyRead's terminal has its suspend character as it had it before:
// a program the interpreter runs finds the terminal as the user set it.
class SuspendKeyLent {
  public:
    SuspendKeyLent();
    ~SuspendKeyLent();
    SuspendKeyLent(const SuspendKeyLent &) = delete;
    SuspendKeyLent &operator=(const SuspendKeyLent &) = delete;
};

class Console {
  public:
    Console(int in = 0, int out = 1) : in_(in), out_(out) {}

    void text(std::string_view s);  // line feeds become CR LF
    void line(std::string_view s) {
        text(s);
        text("\n");
    }
    void raw(std::string_view bytes);

    int in() const { return in_; }
    int out() const { return out_; }
    void setIn(int fd) { in_ = fd; }
    void setOut(int fd) { out_ = fd; }

    // One key from standard input, read without echo and without waiting for Enter when it
    // is a terminal. nullopt at the end of the input, or when Ctrl-C interrupted the wait.
    std::optional<char> key();

    // A whole line from standard input (without its line end); nullopt at its end, or when
    // Ctrl-C interrupted it (interruptRequested tells which).
    std::optional<std::string> readLine();

    // Ends the line that Ctrl-C broke off as DOS does, with "^C" and a line end; the "^C" is
    // left out where the terminal has shown it already (it echoes control characters).
    void endInterruptedLine();

  private:
    int in_;
    int out_;
};

}  // namespace command
