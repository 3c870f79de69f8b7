// The scene of a running session: its windows' facts, as the session's snapshot gives them,
// turned into what the renderer draws. Icons come from the programs' own resources: the
// executable of the task that owns a window carries them (its .w16res section).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "icon.h"
#include "scene.h"
#include "wire.h"

namespace render {

// Icons read from programs' executables, each file read once.
class IconSource {
  public:
    // The icon group `name` of the executable at `path`; nullopt when the file has no such
    // icon (the reason in *error when given).
    std::optional<Icon> icon(const std::string &path, const std::string &name,
                             std::string *error = nullptr);
    // The executable's first icon group, as Program Manager shows a program it is given.
    std::optional<Icon> firstIcon(const std::string &path);

  private:
    struct File {
        bool ok = false;
        std::string error;
        std::string res;  // the compiled resources
    };
    const File &file(const std::string &path);
    std::map<std::string, File> files_;
    std::map<std::pair<std::string, std::string>, std::optional<Icon>> icons_;
};

// The icon that a class icon, a static icon or a message box names: "APP_ICON (32x32, 16
// colours)" is the program's APP_ICON, "system #32513" the system's hand. A stock icon for the
// system's, else the resource name.
struct IconName {
    StockIcon stock = StockIcon::None;
    std::string resource;
};
IconName parseIconName(const std::string &fact);

// The scene of a snapshot. `systemDir` is where the platform's own programs are (a program
// named without a directory is looked for there, after the session's directory).
Scene sceneFromSnapshot(const wire::Snapshot::Reply &snap, IconSource &icons,
                        const std::string &systemDir);

}  // namespace render
