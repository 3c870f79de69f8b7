// Reading the lines typed at the prompt: on a terminal with line editing and a history
// (libedit: arrows, Home/End, Ctrl-L redraws), kept in a file across prompts and runs;
// otherwise plain lines from standard input, read byte by byte so that what follows a line is
// left for the programs the interpreter runs.
#pragma once

#include <memory>
#include <string>

namespace command {

class LineInput {
  public:
    // historyFile may be empty: then the history lasts as long as the object.
    explicit LineInput(std::string historyFile);
    ~LineInput();
    LineInput(const LineInput &) = delete;
    LineInput &operator=(const LineInput &) = delete;

    enum class Result { Line, Interrupted, End };
    // Shows the prompt (on a terminal only) and reads one line, without its line end.
    Result read(const std::string &prompt, std::string &line);

    bool editing() const { return editor_ != nullptr; }

  private:
    struct Editor;
    std::unique_ptr<Editor> editor_;
    std::string historyFile_;
};

}  // namespace command
