#include "line_input.h"

#include <histedit.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <optional>

#include "bios_keys.h"
#include "console.h"
#include "keyboard.h"
#include "screen_line.h"
#include "session_link.h"

namespace command {

// What one edit of a line met besides keys; libedit's callbacks know no object of ours, and
// there is one editor a process.
struct EditState {
    std::string prompt;
    SessionLink *session = nullptr;
    LineInput::Completer completer;
    FILE *out = nullptr;
    bool inputEnded = false;    // the terminal gave no more (it went away)
    bool sessionEnded = false;  // the session's link broke
    std::string typed;          // what a key typed into the window sends, still to be read
    ScreenLine *mirror = nullptr;  // the line as it is edited, on the window's screen
};

namespace {

EditState state;
// The editor kept once its prompt is done (LineInput::Editor); one a process, as the prompt is.
EditLine *keptEditor = nullptr;

const char *promptText(EditLine *) {
    return state.prompt.c_str();
}

// What a key typed into the window sends to the line editor: the bytes the terminal sends for
// it. Empty for a key the editor has no use for.
std::string terminalBytes(uint16_t key) {
    switch (key) {
        case wire::kKeyUp: return "\033[A";
        case wire::kKeyDown: return "\033[B";
        case wire::kKeyRight: return "\033[C";
        case wire::kKeyLeft: return "\033[D";
        case wire::kKeyHome: return "\033[H";
        case wire::kKeyEnd: return "\033[F";
        case wire::kKeyDelete: return "\033[3~";
        case wire::kKeyEscape: return "\025";  // DOS's Escape empties the line: ^U
        case wire::kKeyEnter: return "\r";
        case wire::kKeyBackspace: return "\177";
    }
    const unsigned char ch = static_cast<unsigned char>(key & 0xFF);
    if (ch == 0 || ch >= 0x80) return "";
    return std::string(1, static_cast<char>(ch));
}

// Reads one character for libedit, so that Ctrl-C (a signal) ends the line being edited
// instead of being retried, and so that the end of the watched session ends it too.
int readChar(EditLine *el, wchar_t *out) {
    int fd = STDIN_FILENO;
    std::mbstate_t mb{};
    // libedit gives the terminal its own suspend and end-of-file characters again in its
    // modes; a Ctrl-Z typed ahead (of COPY CON) must stay a character.
    ConsoleKeys::renew();
    for (;;) {
        if (!state.typed.empty()) {
            *out = static_cast<unsigned char>(state.typed[0]);
            state.typed.erase(0, 1);
            return 1;
        }
        // The window shows the line as the terminal does, before the next key.
        if (state.mirror) {
            const LineInfo *li = el_line(el);
            state.mirror->show(state.prompt + std::string(li->buffer, li->lastchar),
                               state.prompt.size() + static_cast<std::size_t>(li->cursor - li->buffer));
        }
        int link = state.session ? state.session->fd() : -1;
        Waited waited = waitForInput(fd, link);
        if (waited == Waited::Interrupt) return -1;
        if (waited == Waited::Key) {
            const uint16_t key = dos::takeWindowKey().value_or(0);
            if (key == wire::kKeyCtrlC) {  // as Ctrl-C at the terminal
                interruptRequested = 1;
                return -1;
            }
            state.typed = terminalBytes(key);
            continue;
        }
        if (waited == Waited::Other) {
            if (!state.session->ended()) continue;  // something to drop, not the end
            state.sessionEnded = true;
            return -1;
        }
        char c;
        ssize_t n = readReady(fd, &c);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            state.inputEnded = true;
            return n == 0 ? 0 : -1;
        }
        wchar_t w;
        std::size_t r = std::mbrtowc(&w, &c, 1, &mb);
        if (r == static_cast<std::size_t>(-2)) continue;  // more bytes of one character
        if (r == static_cast<std::size_t>(-1)) {
            mb = {};
            w = static_cast<unsigned char>(c);
        }
        *out = w;
        return 1;
    }
}

// Ctrl-D: at an empty line the end of the input, which the prompt does not take as EXIT on a
// terminal; elsewhere it deletes the character under the cursor.
unsigned char endOrDelete(EditLine *el, int) {
    const LineInfo *li = el_line(el);
    if (li->buffer == li->lastchar) return CC_EOF;
    if (li->cursor == li->lastchar) return CC_ERROR;
    el_cursor(el, 1);
    el_deletestr(el, 1);
    return CC_REFRESH;
}

// The last part of a DOS path: the name a listing shows.
std::string lastPart(const std::string &word) {
    std::string_view w = word;
    if (!w.empty() && w.back() == '\\') w.remove_suffix(1);
    auto cut = w.find_last_of("\\:");
    return std::string(cut == std::string_view::npos ? w : w.substr(cut + 1));
}

// Tab: the word before the cursor becomes as much as all its completions have in common; when
// that adds nothing, they are listed as DIR /W lists names (directories in brackets).
unsigned char complete(EditLine *el, int) {
    if (!state.completer) return CC_ERROR;
    const LineInfo *li = el_line(el);
    std::string before(li->buffer, li->cursor);
    auto start = before.find_last_of(" \t<>|");
    std::string word = before.substr(start == std::string::npos ? 0 : start + 1);
    std::vector<std::string> options = state.completer(word);
    if (options.empty()) return CC_ERROR;
    std::string common = options[0];
    for (const auto &o : options) {
        std::size_t n = 0;
        while (n < common.size() && n < o.size() && common[n] == o[n]) ++n;
        common.resize(n);
    }
    if (common.size() > word.size()) {
        el_deletestr(el, static_cast<int>(word.size()));
        if (options.size() == 1 && common.back() != '\\') common += ' ';
        el_insertstr(el, common.c_str());
        return CC_REFRESH;
    }
    if (options.size() == 1) return CC_ERROR;  // already whole
    std::string list = "\r\n";
    for (std::size_t i = 0; i < options.size(); ++i) {
        std::string name = lastPart(options[i]);
        if (options[i].back() == '\\') name = "[" + name + "]";
        name.resize(std::max<std::size_t>(name.size(), 16), ' ');
        list += name;
        if (i % 5 == 4 || i + 1 == options.size()) {
            while (!list.empty() && list.back() == ' ') list.pop_back();
            list += "\r\n";
        }
    }
    std::fputs(list.c_str(), state.out);
    std::fflush(state.out);
    return CC_REDISPLAY;
}

// The keys of the prompt's own. Bound again before each line: libedit binds the terminal's
// special characters to its own functions when it finds them changed.
void bindKeys(EditLine *el) {
    el_set(el, EL_BIND, "^Z", "ed-insert", nullptr);  // a character, as DOS takes it in a line
    el_set(el, EL_BIND, "^D", "dos-end-or-delete", nullptr);
    el_set(el, EL_BIND, "^I", "dos-complete", nullptr);
}

}  // namespace

struct LineInput::Editor {
    EditLine *el = nullptr;
    History *history = nullptr;
    FILE *in = nullptr;
    FILE *out = nullptr;
    std::string unfinished;  // the line the session's end broke off, to be given back

    ~Editor() {
        // An editor given functions of its own (EL_ADDFN) is kept for the life of the process,
        // with its streams: el_end does not free their names. The terminal is as it was
        // already, since each read gives it back.
        if (el && keys)
            keptEditor = el;
        else if (el)
            el_end(el);
        if (history) history_end(history);
        if (!keys) {
            if (in) std::fclose(in);
            if (out) std::fclose(out);
        }
        state = {};
    }

    bool keys = false;  // the prompt's own functions were added
};

LineInput::LineInput(std::string historyFile, SessionLink *session)
    : historyFile_(std::move(historyFile)), session_(session) {
    if (dos::windowIsConsole()) {
        onScreen_ = true;
        return;
    }
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return;
    std::setlocale(LC_CTYPE, "");
    auto ed = std::make_unique<Editor>();
    // Streams of its own: standard output is the DOS machine's text-mode stream.
    ed->in = ::fdopen(::dup(STDIN_FILENO), "r");
    ed->out = ::fdopen(::dup(STDOUT_FILENO), "w");
    if (!ed->in || !ed->out) return;
    ed->el = el_init("command", ed->in, ed->out, stderr);
    ed->history = history_init();
    if (!ed->el || !ed->history) return;
    HistEvent ev;
    history(ed->history, &ev, H_SETSIZE, 500);
    history(ed->history, &ev, H_SETUNIQUE, 1);
    if (!historyFile_.empty()) history(ed->history, &ev, H_LOAD, historyFile_.c_str());
    el_set(ed->el, EL_EDITOR, "emacs");
    el_set(ed->el, EL_PROMPT, promptText);
    el_set(ed->el, EL_HIST, history, ed->history);
    el_set(ed->el, EL_GETCFN, readChar);
    el_set(ed->el, EL_SIGNAL, 0);
    // Home and End as the common terminals send them, besides the terminfo's keys.
    el_set(ed->el, EL_BIND, "\033[H", "ed-move-to-beg", nullptr);
    el_set(ed->el, EL_BIND, "\033[F", "ed-move-to-end", nullptr);
    el_set(ed->el, EL_BIND, "\033[1~", "ed-move-to-beg", nullptr);
    el_set(ed->el, EL_BIND, "\033[4~", "ed-move-to-end", nullptr);
    el_set(ed->el, EL_BIND, "\033OH", "ed-move-to-beg", nullptr);
    el_set(ed->el, EL_BIND, "\033OF", "ed-move-to-end", nullptr);
    el_set(ed->el, EL_BIND, "\033[3~", "ed-delete-next-char", nullptr);
    ed->keys = true;
    el_set(ed->el, EL_ADDFN, "dos-end-or-delete", "Ctrl-D: no EXIT at a terminal", endOrDelete);
    el_set(ed->el, EL_ADDFN, "dos-complete", "Tab: complete a DOS file name", complete);
    bindKeys(ed->el);
    ConsoleKeys::renew();  // el_init set the terminal as libedit has it outside its edits
    state.session = session_;
    state.out = ed->out;
    editor_ = std::move(ed);
}

LineInput::~LineInput() = default;

void LineInput::setCompleter(Completer completer) {
    state.completer = std::move(completer);
}

LineInput::Result LineInput::read(const std::string &prompt, std::string &line) {
    line.clear();
    if (onScreen_) return readOnScreen(prompt, line);
    if (!editor_) {
        Console console;
        interruptRequested = 0;
        auto l = console.readLine();
        if (l) {
            line = *l;
            return Result::Line;
        }
        return interruptRequested ? Result::Interrupted : Result::End;
    }
    state.prompt = prompt;
    state.inputEnded = state.sessionEnded = false;
    state.typed.clear();
    interruptRequested = 0;
    bindKeys(editor_->el);
    if (!editor_->unfinished.empty()) el_push(editor_->el, editor_->unfinished.c_str());
    editor_->unfinished.clear();
    int count = 0;
    // In a window, the line is shown there as it is edited, then taken off again: the prompt
    // and the line go on the screen as the terminal shows them once it is read.
    static const std::vector<std::string> kNoHistory;
    std::optional<ScreenLine> mirror;
    if (dos::windowKeys() && prompt.find('\n') == std::string::npos) mirror.emplace(kNoHistory);
    state.mirror = mirror ? &*mirror : nullptr;
    const char *text = el_gets(editor_->el, &count);
    state.mirror = nullptr;
    if (mirror) mirror->rewind();
    ConsoleKeys::renew();
    if (!text) {
        if (state.sessionEnded) {
            const LineInfo *li = el_line(editor_->el);
            editor_->unfinished.assign(li->buffer, li->lastchar);
        }
        el_reset(editor_->el);
        if (interruptRequested) return Result::Interrupted;
        if (state.sessionEnded) return Result::SessionEnded;
        // The end came from a key while the terminal is still there; one that went away
        // (hung up) lets the editor give up before it reads.
        termios t;
        bool there = ::tcgetattr(STDIN_FILENO, &t) == 0;
        return state.inputEnded || !there ? Result::End : Result::EndKey;
    }
    line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) {
        HistEvent ev;
        history(editor_->history, &ev, H_ENTER, line.c_str());
        if (!historyFile_.empty()) history(editor_->history, &ev, H_SAVE, historyFile_.c_str());
    }
    return Result::Line;
}

}  // namespace command

namespace command {

LineInput::Result LineInput::readOnScreen(const std::string &prompt, std::string &line) {
    Console console;
    console.screenOnly(prompt);
    ScreenLine edit(screenHistory_);
    interruptRequested = 0;
    for (;;) {
        const int link = session_ ? session_->fd() : -1;
        const Waited waited = waitForInput(STDIN_FILENO, link);
        if (waited == Waited::Interrupt) return Result::Interrupted;
        if (waited == Waited::Other) {
            if (session_->ended()) return Result::SessionEnded;
            continue;
        }
        if (waited != Waited::Key) {
            if (!dos::windowKeys()) return Result::End;  // the window has gone
            continue;
        }
        const ScreenLine::Outcome outcome = edit.key(dos::takeWindowKey().value_or(0));
        if (outcome == ScreenLine::Outcome::Interrupted) return Result::Interrupted;
        if (outcome == ScreenLine::Outcome::Done) break;
    }
    line = edit.text();
    if (line.find_first_not_of(" \t") != std::string::npos &&
        (screenHistory_.empty() || screenHistory_.back() != line)) {
        screenHistory_.push_back(line);
        if (screenHistory_.size() > 500) screenHistory_.erase(screenHistory_.begin());
    }
    return Result::Line;
}

}  // namespace command
