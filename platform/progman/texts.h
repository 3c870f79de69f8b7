// texts.h: the texts Program Manager gives out: the message for a command that WinExec could not
// start, and the answers of its DDE requests in CF_TEXT.
#pragma once

#include <string>
#include <vector>

namespace progman {

// The message box text for a WinExec result below 32 given for a command line.
std::string winExecErrorText(unsigned result, const std::string &commandLine);

struct ItemInfo {
    std::string title, command, directory, iconPath;
    int x = 0, y = 0, iconIndex = 0, hotKey = 0;
    bool minimize = false;
};

struct GroupInfo {
    std::string name, path;  // path: the group file's DOS path
    std::vector<ItemInfo> items;
};

// The list of groups: each name, followed by CR LF.
std::string groupListText(const std::vector<std::string> &names);

// A group's contents. The first line holds the group's name in quotes, its group file and its
// number of items; each further line an item: its title and its command line in quotes, its
// default directory, its icon path, its position (x and y), its icon index, its shortcut key as
// a number and its minimize flag (0 or 1). Fields are separated by commas, lines end with CR LF.
std::string groupInfoText(const GroupInfo &g);

}  // namespace progman
