#include "command_help.h"

#include <string>

#include "drives.h"
#include "parser.h"

namespace command {

namespace {

constexpr const char kCall[] =
    "Runs a batch file from another one, which goes on when it ends.\n"
    "\n"
    "CALL [drive:][path]filename [batch-parameters]\n"
    "\n"
    "  batch-parameters   What the called batch file reads as %1 to %9.\n";

constexpr const char kCd[] =
    "Shows the current directory, or changes to another.\n"
    "\n"
    "CHDIR [drive:][path]\n"
    "CHDIR[..]\n"
    "CD [drive:][path]\n"
    "CD[..]\n"
    "\n"
    "  ..   The directory above the current one.\n"
    "\n"
    "CD drive: shows the current directory of that drive, CD alone that of the\n"
    "current drive.\n";

constexpr const char kCls[] =
    "Clears the screen.\n"
    "\n"
    "CLS\n";

constexpr const char kCopy[] =
    "Copies files to another directory or name.\n"
    "\n"
    "COPY source [destination]\n"
    "COPY CON destination\n"
    "\n"
    "  source        The file or files to copy; wildcards are allowed.\n"
    "  destination   The directory or the new name of the copies; without one, the\n"
    "                current directory.\n"
    "  CON           What is typed, up to Ctrl-Z, goes into the destination file.\n";

constexpr const char kDate[] =
    "Shows the date and asks for a new one.\n"
    "\n"
    "DATE [mm-dd-yy]\n"
    "\n"
    "DATE alone shows the date and waits for a new one; press ENTER to keep it.\n";

constexpr const char kDel[] =
    "Deletes files.\n"
    "\n"
    "DEL [drive:][path]filename\n"
    "ERASE [drive:][path]filename\n"
    "\n"
    "  [drive:][path]filename   The file or files to delete; wildcards are allowed.\n"
    "                           A directory stands for all of its files.\n";

constexpr const char kDir[] =
    "Lists the files and subdirectories of a directory.\n"
    "\n"
    "DIR [drive:][path][filename] [/P] [/W]\n"
    "\n"
    "  [drive:][path][filename]   The directory, or the files, to list; wildcards\n"
    "                             are allowed.\n"
    "  /P   Waits for a key after each screenful.\n"
    "  /W   Lists the names only, five to a line.\n";

constexpr const char kEcho[] =
    "Shows a message, or turns the showing of commands on or off.\n"
    "\n"
    "  ECHO [ON | OFF]\n"
    "  ECHO [message]\n"
    "\n"
    "ECHO alone says whether it is on or off; ECHO. shows an empty line.\n";

constexpr const char kExit[] =
    "Ends the command interpreter.\n"
    "\n"
    "EXIT\n";

constexpr const char kFor[] =
    "Runs a command once for each item of a set.\n"
    "\n"
    "FOR %variable IN (set) DO command [command-parameters]\n"
    "\n"
    "  %variable   Stands for the item; write %%variable in a batch file.\n"
    "  (set)       The items: words, or file names with wildcards for the files\n"
    "              they match.\n"
    "  command     The command to run for each item, with its parameters.\n";

constexpr const char kGoto[] =
    "Goes on with a batch file at the line after a label.\n"
    "\n"
    "GOTO label\n"
    "\n"
    "  label   A name that stands after a colon on a line of the batch file.\n";

constexpr const char kIf[] =
    "Runs a command in a batch file only when a condition holds.\n"
    "\n"
    "IF [NOT] ERRORLEVEL number command\n"
    "IF [NOT] string1==string2 command\n"
    "IF [NOT] EXIST filename command\n"
    "\n"
    "  NOT                 Runs the command when the condition does not hold.\n"
    "  ERRORLEVEL number   Holds when the last program ended with number or more.\n"
    "  string1==string2    Holds when the two texts are the same.\n"
    "  EXIST filename      Holds when the file exists.\n";

constexpr const char kMd[] =
    "Makes a directory.\n"
    "\n"
    "MKDIR [drive:]path\n"
    "MD [drive:]path\n";

constexpr const char kPath[] =
    "Shows or sets where programs are looked for after the current directory.\n"
    "\n"
    "PATH [[drive:]path[;...]]\n"
    "PATH ;\n"
    "\n"
    "PATH ; clears the list, PATH alone shows it. Host directories may stand in it\n"
    "too, separated by colons.\n";

constexpr const char kPause[] =
    "Waits for a key, saying \"Press any key to continue . . .\".\n"
    "\n"
    "PAUSE\n";

constexpr const char kPrompt[] =
    "Changes the prompt.\n"
    "\n"
    "PROMPT [text]\n"
    "\n"
    "  text   What the prompt shows: characters, and these codes:\n"
    "\n"
    "  $P  the current drive and directory   $N  the current drive\n"
    "  $D  the date                          $T  the time\n"
    "  $V  the DOS version                   $_  a new line\n"
    "  $G  >    $L  <    $B  |    $Q  =    $$  $\n"
    "  $E  Escape                            $H  Backspace\n"
    "\n"
    "PROMPT alone gives back the standard prompt.\n";

constexpr const char kRd[] =
    "Removes a directory, which must be empty.\n"
    "\n"
    "RMDIR [drive:]path\n"
    "RD [drive:]path\n";

constexpr const char kRem[] =
    "Marks a comment in a batch file.\n"
    "\n"
    "REM [comment]\n";

constexpr const char kRen[] =
    "Gives a file or files a new name.\n"
    "\n"
    "RENAME [drive:][path]filename1 filename2\n"
    "REN [drive:][path]filename1 filename2\n"
    "\n"
    "The files stay where they are: filename2 is a name without drive or path. Both\n"
    "names may hold wildcards.\n";

constexpr const char kSet[] =
    "Shows, sets or removes environment variables.\n"
    "\n"
    "SET [variable=[string]]\n"
    "\n"
    "  variable   The name of the variable.\n"
    "  string     Its new value; without one, the variable is removed.\n"
    "\n"
    "SET alone shows every variable.\n";

constexpr const char kShift[] =
    "Moves a batch file's parameters down by one.\n"
    "\n"
    "SHIFT\n"
    "\n"
    "What was %1 becomes %0, what was %2 becomes %1, and so on.\n";

constexpr const char kTime[] =
    "Shows the time and asks for a new one.\n"
    "\n"
    "TIME [hours:[minutes[:seconds[.hundredths]]][A|P]]\n"
    "\n"
    "TIME alone shows the time and waits for a new one; press ENTER to keep it.\n";

constexpr const char kType[] =
    "Shows what a text file holds.\n"
    "\n"
    "TYPE [drive:][path]filename\n";

constexpr const char kVer[] =
    "Shows the DOS version.\n"
    "\n"
    "VER\n";

constexpr const char kVol[] =
    "Shows the label and the serial number of a drive's volume.\n"
    "\n"
    "VOL [drive:]\n";

struct Help {
    const char *name;
    const char *text;
    bool freeText;  // the tail is text: only a first word of /? asks for help
};

constexpr Help kHelp[] = {
    {"CALL", kCall, true},      {"CD", kCd, false},         {"CHDIR", kCd, false},
    {"CLS", kCls, false},       {"COPY", kCopy, false},     {"DATE", kDate, false},
    {"DEL", kDel, false},       {"DIR", kDir, false},       {"ECHO", kEcho, true},
    {"ERASE", kDel, false},     {"EXIT", kExit, false},     {"FOR", kFor, true},
    {"GOTO", kGoto, true},      {"IF", kIf, true},          {"MD", kMd, false},
    {"MKDIR", kMd, false},      {"PATH", kPath, true},      {"PAUSE", kPause, false},
    {"PROMPT", kPrompt, true},  {"RD", kRd, false},         {"REM", kRem, true},
    {"REN", kRen, false},       {"RENAME", kRen, false},    {"RMDIR", kRd, false},
    {"SET", kSet, true},        {"SHIFT", kShift, false},   {"TIME", kTime, false},
    {"TYPE", kType, false},     {"VER", kVer, false},       {"VOL", kVol, false},
};

const Help *find(std::string_view name) {
    std::string u = upper(name);
    for (const auto &h : kHelp)
        if (u == h.name) return &h;
    return nullptr;
}

}  // namespace

bool asksForHelp(std::string_view name, std::string_view tail) {
    const Help *h = find(name);
    if (!h) return false;
    auto words = splitWords(tail);
    if (h->freeText) return !words.empty() && words[0] == "/?";
    for (const auto &w : words)
        if (w == "/?") return true;
    return false;
}

std::string_view internalHelp(std::string_view name) {
    const Help *h = find(name);
    return h ? h->text : "";
}

}  // namespace command
