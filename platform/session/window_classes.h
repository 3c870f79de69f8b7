// Window classes. A class is registered per module, and its window procedure is recorded by
// its export name, so that every instance of the module finds its own address for it. The
// standard classes belong to no module: the program library implements them in every program.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "wire.h"

namespace session {

struct WindowClass {
    std::string module;  // empty for the library's own classes
    std::string name, exportName, menuName;
    uint16_t style = 0, hIcon = 0, hCursor = 0, hbrBackground = 0;
};

class ClassTable {
  public:
    ClassTable();  // with the standard classes

    // False when the module has a class of the name already.
    bool add(const std::string &module, const wire::RegisterClass &r);
    // The module's class of the name, else the standard class of the name, else nullptr.
    const WindowClass *find(const std::string &module, const std::string &name) const;
    // The module's last task has ended: its classes go.
    void moduleGone(const std::string &module);

  private:
    // unique_ptr: windows keep pointers to their class.
    std::vector<std::unique_ptr<WindowClass>> classes_;
};

// The icons the programs loaded, by handle, as `win screen` names them.
class IconTable {
  public:
    uint16_t add(const wire::RegisterIcon &r);
    std::string describe(uint16_t hIcon) const;  // empty for no such icon

  private:
    std::map<uint16_t, std::string> icons_;
    uint16_t next_ = 0x0400;
};

}  // namespace session
