/*
 * Puts a failed WinExec into words: winExecFailure names the program and takes the reason from
 * winExecErrorText. Results of 32 and above count as success and give an empty string.
 */
#include "winexec_result.h"

#include "report.h"

namespace wincmd {

std::string winExecErrorText(uint16_t result) {
    const char *text = nullptr;
    // A code without a text, such as 4, is given by number alone: "WinExec error 4". With a text
    // the number follows in brackets: 2 gives "file not found (WinExec error 2)".
    switch (result) {
        case 0: text = "out of memory or processes"; break;
        case 2: text = "file not found"; break;
        case 3: text = "path not found"; break;
        case 5: text = "attempt to link to a task"; break;
        case 6: text = "the library needs separate data segments for each task"; break;
        case 8: text = "not enough memory to start the program"; break;
        case 10: text = "the program needs a newer version of Windows"; break;
        case 11: text = "not a program (invalid executable file)"; break;
        case 12: text = "an OS/2 program"; break;
        case 13: text = "a DOS 4.0 program"; break;
        case 14: text = "unknown type of executable file"; break;
        case 15: text = "a real mode program of an earlier Windows"; break;
        case 16: text = "a second instance of a program with several writable data segments"; break;
        case 17: text = "a second instance of a program in large-frame EMS mode"; break;
        case 18: text = "a protected mode program in real mode"; break;
        default: break;
    }
    std::string number = "WinExec error " + std::to_string(result);
    return text ? std::string(text) + " (" + number + ")" : number;
}

std::string winExecFailure(const std::string &cmdLine, uint16_t result) {
    if (result >= 32) return {};
    // Cut at the first space, so arguments stay out of the message; without a space, find gives
    // npos and the whole line is kept.
    std::string program = cmdLine.substr(0, cmdLine.find(' '));
    // The command line is anyone's: its control characters are not for the terminal.
    return printable(program) + " did not start: " + winExecErrorText(result);
}

}  // namespace wincmd
