/*
 * Splits a command text into names and argument lists with a recursive descent parser that moves
 * one offset forward through the text. run reads the brackets in turn, command reads what is
 * inside one, and arguments reads the list in parentheses. Each leaves the offset just after what
 * it consumed, and on an error it stays where the message should point.
 */
#include "commands.h"

#include "text_helpers.h"

namespace progman {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trimmed(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Holds a reference to the text, which must outlive the parser.
class Parser {
  public:
    explicit Parser(const std::string &text) : t_(text) {}

    bool run(std::vector<Command> *out, std::string *error) {
        // Commands are collected here and handed over only once the whole text has parsed, so an
        // error in the third command does not deliver the first two.
        std::vector<Command> cmds;
        for (;;) {
            skipBlanks();
            if (p_ == t_.size()) break;
            if (t_[p_] != '[') return fail("expected '[' to begin a command", error);
            ++p_;
            Command c;
            if (!command(&c, error)) return false;
            cmds.push_back(std::move(c));
        }
        if (cmds.empty()) return fail("no command", error);
        *out = std::move(cmds);
        return true;
    }

  private:
    bool fail(const std::string &what, std::string *error) {
        *error = what + " at offset " + std::to_string(p_);
        return false;
    }

    void skipBlanks() {
        while (p_ < t_.size() && isBlank(t_[p_])) ++p_;
    }

    // After the '[': the name, the arguments if any, and the ']'.
    bool command(Command *c, std::string *error) {
        skipBlanks();
        size_t start = p_;
        // A blank ends the name too, so "[Show Group]" fails: after the name Show, only '(' or ']'
        // may follow.
        while (p_ < t_.size() && t_[p_] != '(' && t_[p_] != ']' && t_[p_] != '[' &&
               !isBlank(t_[p_]))
            ++p_;
        c->name = t_.substr(start, p_ - start);
        if (c->name.empty()) return fail("a command without a name", error);
        skipBlanks();
        if (p_ < t_.size() && t_[p_] == '(') {
            ++p_;
            if (!arguments(c, error)) return false;
            skipBlanks();
        }
        if (p_ == t_.size() || t_[p_] != ']')
            return fail("expected ']' to end the command '" + c->name + "'", error);
        ++p_;
        return true;
    }

    // True when the ')' at p_ closes the list: only blanks lie between it and a ']'.
    bool closesList() const {
        // Lets unquoted arguments contain parentheses. In "[AddItem(C:\A(1).EXE,X)]" the ')' after
        // 1 is followed by '.', so it is text; the one after X is followed by ']' and ends the
        // list.
        size_t q = p_ + 1;
        while (q < t_.size() && isBlank(t_[q])) ++q;
        return q < t_.size() && t_[q] == ']';
    }

    // After the '(': arguments up to and including the closing ')'.
    bool arguments(Command *c, std::string *error) {
        std::string cur;
        bool quoted = false;  // the current argument was quoted
        bool any = false;     // the current argument has any character
        for (;;) {
            if (p_ == t_.size())
                return fail("the arguments of '" + c->name + "' are not closed by ')'", error);
            char ch = t_[p_];
            // A quote opens a quoted argument only when nothing but blanks precedes it; later in
            // an argument it is an ordinary character.
            if (ch == '"' && trimmed(cur).empty() && !quoted) {
                size_t end = t_.find('"', p_ + 1);
                if (end == std::string::npos)
                    return fail("a quoted argument of '" + c->name + "' is not closed", error);
                cur = t_.substr(p_ + 1, end - p_ - 1);
                quoted = any = true;
                p_ = end + 1;
                skipBlanks();
                if (p_ < t_.size() && t_[p_] != ',' && t_[p_] != ')')
                    return fail("unexpected text after a quoted argument of '" + c->name + "'",
                                error);
                continue;
            }
            // After a quoted argument any ')' closes the list, since the check above has already
            // ruled out further text.
            if (ch == ',' || (ch == ')' && (quoted || closesList()))) {
                // "Name()" and "Name( )" give no arguments, while Name("") gives one empty
                // argument because the quotes set any. "Name(a,)" gives two, the second empty.
                if (ch == ')' && !any && c->args.empty()) {  // "Name()": no arguments
                    ++p_;
                    return true;
                }
                // Quoted text keeps the blanks at its ends.
                c->args.push_back(quoted ? cur : trimmed(cur));
                cur.clear();
                quoted = any = false;
                ++p_;
                if (ch == ')') return true;
                continue;
            }
            // An unquoted ']' cannot be part of an argument, so "[A(x] [B]" is reported at the
            // first ']' instead of running on into the next command.
            if (ch == ']' && !quoted) {
                return fail("the arguments of '" + c->name + "' are not closed by ')'", error);
            }
            cur += ch;
            if (!isBlank(ch)) any = true;
            ++p_;
        }
    }

    const std::string &t_;
    size_t p_ = 0;
};

}  // namespace

bool parseCommands(const std::string &text, std::vector<Command> *out, std::string *error) {
    // Cleared first, so that a failed parse leaves the list empty.
    out->clear();
    return Parser(text).run(out, error);
}

bool sameName(const std::string &a, const std::string &b) {
    return common::equalsIgnoreCase(a, b);
}

}  // namespace progman
