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

    // A whole line from standard input (without its line end); nullopt at its end.
    std::optional<std::string> readLine();

  private:
    int in_;
    int out_;
};

}  // namespace command
