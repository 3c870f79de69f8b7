// The internal commands that work on files and directories, and DATE and TIME, each in the
// form of InternalCommand (interpreter.h).
#pragma once

#include <string>
#include <string_view>

#include "drives.h"

namespace command {

class Interpreter;

int cdCommand(Interpreter &in, std::string_view tail);
int mdCommand(Interpreter &in, std::string_view tail);
int rdCommand(Interpreter &in, std::string_view tail);
int typeCommand(Interpreter &in, std::string_view tail);
int copyCommand(Interpreter &in, std::string_view tail);
int delCommand(Interpreter &in, std::string_view tail);
int renCommand(Interpreter &in, std::string_view tail);
int dirCommand(Interpreter &in, std::string_view tail);
int dateCommand(Interpreter &in, std::string_view tail);
int timeCommand(Interpreter &in, std::string_view tail);

// " Volume in drive C has no label" and the serial number line, as DIR and VOL begin.
std::string volumeLines(const Drives &drives, char drive);

}  // namespace command
