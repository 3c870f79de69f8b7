// The help of the internal commands: COMMAND /? as DOS 5 prints it, one screen a command.
#pragma once

#include <string_view>

namespace command {

// Whether a tail asks an internal command for its help: "/?" as its first word, or for the
// commands whose words are names and switches (DIR, COPY, DEL...) as any word. ECHO, REM,
// SET, IF and the others whose tail is free text look at the first word only, so that
// "ECHO Ready /?" still echoes.
bool asksForHelp(std::string_view name, std::string_view tail);

// The help text of an internal command (any case), lines ending in '\n'; empty for a name
// that is none.
std::string_view internalHelp(std::string_view name);

}  // namespace command
