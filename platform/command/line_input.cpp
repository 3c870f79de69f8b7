/*
 * Reads prompt lines through libedit when standard input and output are both terminals, and
 * through Console otherwise. The constructor decides this once: editor_ is set only after each
 * required part was made, and read branches on it. For libedit, read stores the prompt in
 * currentPrompt, where promptText fetches it, and readChar supplies the characters. Both ways use
 * interruptRequested, cleared before reading, to tell Ctrl-C from the end of the input.
 */
#include "line_input.h"

#include <histedit.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cwchar>

#include "console.h"

namespace command {

namespace {

// The prompt libedit shows; one editor per process, so one prompt.
std::string currentPrompt;

const char *promptText(EditLine *) {
    return currentPrompt.c_str();
}

// Reads one character for libedit, so that Ctrl-C (a signal) ends the line being edited
// instead of being retried.
int readChar(EditLine *, wchar_t *out) {
    // Returns 1 for a character, 0 at the end of the input and -1 when the wait or the read fails.
    // The last two make el_gets give null.
    int fd = STDIN_FILENO;
    std::mbstate_t state{};
    for (;;) {
        if (!waitForInput(fd)) return -1;
        char c;
        ssize_t n = ::read(fd, &c, 1);
        // Goes back to waitForInput, which decides whether the signal ends the line.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? 0 : -1;
        wchar_t w;
        std::size_t r = std::mbrtowc(&w, &c, 1, &state);
        // An é in UTF-8 is the bytes C3 A9: the first gives -2 and is kept in `state`, the second
        // completes the character.
        if (r == static_cast<std::size_t>(-2)) continue;  // more bytes of one character
        if (r == static_cast<std::size_t>(-1)) {
            // After an error the state is undefined, so it is reset, and the byte itself is passed
            // on as a character: FF becomes 255.
            state = {};
            w = static_cast<unsigned char>(c);
        }
        *out = w;
        return 1;
    }
}

}  // namespace

struct LineInput::Editor {
    EditLine *el = nullptr;
    History *history = nullptr;
    FILE *in = nullptr;
    FILE *out = nullptr;

    // The editor goes first, as it still uses the streams and the history. Each member is tested
    // because the constructor may give up halfway.
    ~Editor() {
        if (el) el_end(el);
        if (history) history_end(history);
        if (in) std::fclose(in);
        if (out) std::fclose(out);
    }
};

LineInput::LineInput(std::string historyFile) : historyFile_(std::move(historyFile)) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return;
    // mbrtowc decodes by this locale, so the user's own must be set before any key is read.
    std::setlocale(LC_CTYPE, "");
    auto ed = std::make_unique<Editor>();
    // Streams of its own: standard output is the DOS machine's text-mode stream.
    ed->in = ::fdopen(::dup(STDIN_FILENO), "r");
    ed->out = ::fdopen(::dup(STDOUT_FILENO), "w");
    // Leaving early keeps editor_ null, and read then falls back to plain lines.
    if (!ed->in || !ed->out) return;
    ed->el = el_init("command", ed->in, ed->out, stderr);
    ed->history = history_init();
    if (!ed->el || !ed->history) return;
    HistEvent ev;
    history(ed->history, &ev, H_SETSIZE, 500);
    history(ed->history, &ev, H_SETUNIQUE, 1);
    // A failed load, as when the file does not exist yet, is ignored and the history starts empty.
    if (!historyFile_.empty()) history(ed->history, &ev, H_LOAD, historyFile_.c_str());
    el_set(ed->el, EL_EDITOR, "emacs");
    el_set(ed->el, EL_PROMPT, promptText);
    el_set(ed->el, EL_HIST, history, ed->history);
    el_set(ed->el, EL_GETCFN, readChar);
    // libedit installs no signal handlers of its own, so Ctrl-C reaches the interpreter's.
    el_set(ed->el, EL_SIGNAL, 0);
    // Home and End as the common terminals send them, besides the terminfo's keys.
    el_set(ed->el, EL_BIND, "\033[H", "ed-move-to-beg", nullptr);
    el_set(ed->el, EL_BIND, "\033[F", "ed-move-to-end", nullptr);
    el_set(ed->el, EL_BIND, "\033[1~", "ed-move-to-beg", nullptr);
    el_set(ed->el, EL_BIND, "\033[4~", "ed-move-to-end", nullptr);
    el_set(ed->el, EL_BIND, "\033OH", "ed-move-to-beg", nullptr);
    el_set(ed->el, EL_BIND, "\033OF", "ed-move-to-end", nullptr);
    el_set(ed->el, EL_BIND, "\033[3~", "ed-delete-next-char", nullptr);
    editor_ = std::move(ed);
}

LineInput::~LineInput() = default;

LineInput::Result LineInput::read(const std::string &prompt, std::string &line) {
    line.clear();
    if (!editor_) {
        Console console;
        interruptRequested = 0;
        auto l = console.readLine();
        if (!l) return interruptRequested ? Result::Interrupted : Result::End;
        line = *l;
        return Result::Line;
    }
    currentPrompt = prompt;
    interruptRequested = 0;
    int count = 0;
    const char *text = el_gets(editor_->el, &count);
    if (!text) {
        if (interruptRequested) {
            // Drops the editor's half-finished state before the next prompt.
            el_reset(editor_->el);
            return Result::Interrupted;
        }
        return Result::End;
    }
    // Copied, because the buffer belongs to libedit.
    line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Blank lines stay out of the history. The file is written after each entered line, so the
    // history survives a sudden end.
    if (line.find_first_not_of(" \t") != std::string::npos) {
        HistEvent ev;
        history(editor_->history, &ev, H_ENTER, line.c_str());
        if (!historyFile_.empty()) history(editor_->history, &ev, H_SAVE, historyFile_.c_str());
    }
    return Result::Line;
}

}  // namespace command
