// Reading the lines typed at the prompt: on a terminal with line editing and a history
// (libedit: arrows, Home/End, Ctrl-L redraws, Tab completes a file name), kept in a file across
// prompts and runs, with the keys typed into the machine's window as if typed at the terminal;
// in a machine whose only console is its window, edited on its screen (screen_line.h) with a
// history of the prompt's life; otherwise plain lines from standard input, read byte by byte so
// that what follows a line is left for the programs the interpreter runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace command {

class SessionLink;

class LineInput {
  public:
    // historyFile may be empty: then the history lasts as long as the object. A session, when
    // given, is watched while a line is edited, so that its end is told at once.
    explicit LineInput(std::string historyFile, SessionLink *session = nullptr);
    ~LineInput();
    LineInput(const LineInput &) = delete;
    LineInput &operator=(const LineInput &) = delete;

    // What Tab completes: given the word before the cursor, the words it may become.
    using Completer = std::function<std::vector<std::string>(std::string_view word)>;
    void setCompleter(Completer completer);

    enum class Result {
        Line,
        Interrupted,   // Ctrl-C
        End,           // the input has ended (not a terminal, or a terminal that went away)
        EndKey,        // Ctrl-D at an empty line being edited
        SessionEnded,  // the watched session ended while the line was edited; the line
                       // typed so far comes back with the next read
    };
    // Shows the prompt (on a terminal only) and reads one line, without its line end.
    Result read(const std::string &prompt, std::string &line);

    bool editing() const { return editor_ != nullptr; }
    // Whether the prompt and the line are shown as they are typed: by the terminal's editor,
    // or on the screen.
    bool showsLine() const { return editor_ != nullptr || onScreen_; }

  private:
    Result readOnScreen(const std::string &prompt, std::string &line);
    struct Editor;
    std::unique_ptr<Editor> editor_;
    bool onScreen_ = false;
    std::vector<std::string> screenHistory_;
    std::string historyFile_;
    SessionLink *session_;
};

}  // namespace command
