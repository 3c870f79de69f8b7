// The interpreter's standard input and output. What the interpreter says goes out as DOS text
// (every line feed as CR LF); file contents (TYPE, COPY to CON) go out as they are. Redirection
// swaps the descriptors for the time of one command. What goes to the machine's console is
// shown on its screen too.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace command {

// Set by the interpreter's SIGINT handler (Ctrl-C); a wait for a key or a line ends on it.
extern volatile int interruptRequested;

// Waits until fd can be read or Ctrl-C comes. SIGINT is let in only inside the wait, so that
// one that comes just before it is not lost. False for Ctrl-C.
bool waitForInput(int fd);

// The same, watching a second descriptor beside it (none when -1): what ended the wait. When
// fd is standard input, the keys typed into the machine's window count as its input too (Key:
// one is there, for dos::takeWindowKey); standard input itself is not watched when the window
// is the machine's only console.
enum class Waited { Input, Interrupt, Other, Key };
Waited waitForInput(int fd, int other);

// Reads one byte of fd once waitForInput has said that it can be read. A terminal is read
// without waiting: Ctrl-C empties its input as it interrupts, so what was there a moment ago
// may be gone, and a read that waited would wait past the Ctrl-C. -1 with EAGAIN then, for the
// caller to wait again.
ssize_t readReady(int fd, char *c);

// While it lives, the terminal at standard input (when it is one) hands its suspend character
// (Ctrl-Z) and its end-of-file character (Ctrl-D) over as characters instead of acting on them,
// as DOS's console does: Ctrl-Z typed at the console is the end of a file (COPY CON), Ctrl-D
// is a character like any other, and the interpreter cannot be suspended anyway. The terminal's
// own setting comes back when it ends, and for the programs the interpreter runs
// (ConsoleKeysLent).
class ConsoleKeys {
  public:
    ConsoleKeys();
    ~ConsoleKeys();
    ConsoleKeys(const ConsoleKeys &) = delete;
    ConsoleKeys &operator=(const ConsoleKeys &) = delete;

    // Makes them characters again where something else (the line editor, as it switches the
    // terminal's modes) gave the terminal back its own.
    static void renew();

  private:
    bool active_ = false;
};

// While it lives, a ConsoleKeys' terminal has its suspend and end-of-file characters as it had
// them before: a program the interpreter runs finds the terminal as the user set it.
class ConsoleKeysLent {
  public:
    ConsoleKeysLent();
    ~ConsoleKeysLent();
    ConsoleKeysLent(const ConsoleKeysLent &) = delete;
    ConsoleKeysLent &operator=(const ConsoleKeysLent &) = delete;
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
    // Text that a terminal shows by itself (the line editor's prompt and echo), put on the
    // machine's screen alone; line feeds become CR LF.
    void screenOnly(std::string_view s);
    // CLS: the terminal's clear-screen sequence to the output, and a blank screen when the
    // output is the console.
    void clearScreen();

    int in() const { return in_; }
    int out() const { return out_; }
    void setIn(int fd) { in_ = fd; }
    void setOut(int fd) { out_ = fd; }

    // One key from standard input, read without echo and without waiting for Enter when it
    // is a terminal, or typed into the machine's window. nullopt at the end of the input, or
    // when Ctrl-C interrupted the wait.
    std::optional<char> key();

    // A whole line from standard input (without its line end); nullopt at its end, or when
    // Ctrl-C interrupted it (interruptRequested tells which). Keys typed into the machine's
    // window type into the line too, shown on the screen as they come.
    std::optional<std::string> readLine();

    // Ends the line that Ctrl-C broke off as DOS does, with "^C" and a line end; the "^C" is
    // left out where the terminal has shown it already (it echoes control characters).
    void endInterruptedLine();

  private:
    int in_;
    int out_;
};

}  // namespace command
