// commands.h: the command text of Program Manager's DDE execute interface.
//
// A command text holds one or more bracketed commands, optionally separated by blanks:
//     [CreateGroup(RelayHub,RELAYHUB.GRP)] [ShowGroup(RelayHub,1)] [AddItem(C:\X.EXE,X)]
// A command is a name, optionally followed by a parenthesised list of arguments separated by
// commas. An argument may be put in double quotes, so that it can hold commas, parentheses and
// blanks at its ends; unquoted arguments lose the blanks at their ends and keep everything else,
// parentheses included (the list ends at the ')' that is followed by the closing ']'). Names are
// compared case-insensitively.
#pragma once

#include <string>
#include <vector>

namespace progman {

struct Command {
    std::string name;               // as written
    std::vector<std::string> args;  // unquoted
};

// Splits a command text into its commands. On a syntax error returns false and says in *error
// what was wrong and where (the offset in the text); *out then holds nothing.
bool parseCommands(const std::string &text, std::vector<Command> *out, std::string *error);

// Case-insensitive comparison of two names.
bool sameName(const std::string &a, const std::string &b);

}  // namespace progman
