/*
 * Builds plain strings from values handed in; nothing here keeps state or does any input or
 * output. The error text picks a message by result code and names only the program, not its
 * arguments. The two list texts join their fields directly and end each line with CR LF, so their
 * field order is what a reader of the text depends on.
 */
#include "texts.h"

namespace progman {

namespace {

// The program a command line names: its first word.
std::string programOf(const std::string &commandLine) {
    // For "  clock.exe /t", b is 2 and the next blank is at 11, so nine characters give
    // "clock.exe". With no later blank the count is huge and substr stops at the end of the
    // string.
    size_t b = commandLine.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return commandLine.substr(b, commandLine.find(' ', b) - b);
}

std::string quoted(const std::string &s) {
    return "\"" + s + "\"";
}

}  // namespace

std::string winExecErrorText(unsigned result, const std::string &commandLine) {
    std::string program = programOf(commandLine);
    switch (result) {
        case 0:
        case 8:
            return "Insufficient memory to run this application. Quit one or more Windows "
                   "applications and then try again.";
        case 2:
            return "Cannot find file " + program +
                   " (or one of its components). Check to ensure the path and filename are "
                   "correct and that all required libraries are available.";
        case 3:
            return "Cannot find the path of " + program +
                   ". Check to ensure the path and filename are correct.";
        case 5:
            return "Cannot run " + program + ": access to the file was denied.";
        case 10:
            return "This application requires a newer version of Microsoft Windows.";
        case 11:
        case 14:
            return "Cannot run " + program + ": it is not a valid Windows or DOS application.";
        case 12:
            return "This application requires the OS/2 operating system.";
        case 13:
            return "This application requires MS-DOS 4.0 multitasking.";
        case 15:
            return "This application was written for an earlier version of Windows; it cannot "
                   "run in protected mode.";
        case 16:
            return "Cannot start more than one copy of " + program + ".";
        // Codes without a text of their own keep their number in the message, so 6 ends in "(error
        // 6)".
        default:
            return "Cannot run " + program + " (error " + std::to_string(result) + ").";
    }
}

std::string groupListText(const std::vector<std::string> &names) {
    std::string t;
    for (auto &n : names) t += n + "\r\n";
    return t;
}

std::string groupInfoText(const GroupInfo &g) {
    // The count is taken from the items themselves, so it agrees with the number of lines that
    // follow.
    std::string t = quoted(g.name) + "," + g.path + "," + std::to_string(g.items.size()) + "\r\n";
    // Empty fields keep their commas, so positions stay fixed: an item with only a title and a
    // command gives "Clock","clock.exe",,,0,0,0,0,0.
    for (auto &i : g.items)
        t += quoted(i.title) + "," + quoted(i.command) + "," + i.directory + "," + i.iconPath +
             "," + std::to_string(i.x) + "," + std::to_string(i.y) + "," +
             std::to_string(i.iconIndex) + "," + std::to_string(i.hotKey) + "," +
             (i.minimize ? "1" : "0") + "\r\n";
    return t;
}

}  // namespace progman
