/*
 * Keeps the window classes and the icon descriptions that programs register. The constructor
 * enters the standard classes with an empty module; add puts a module's own beside them, and find
 * looks in the module first, then among the standard ones. Names compare without regard to case
 * but are stored as given.
 */
#include "window_classes.h"

#include <algorithm>

#include "text_helpers.h"

namespace session {

ClassTable::ClassTable() {
    // The program library's procedures are named "@..." and are in every program.
    for (auto [name, proc] : {std::pair{"BUTTON", "@BUTTON"}, std::pair{"STATIC", "@STATIC"},
                              std::pair{"EDIT", "@EDIT"}, std::pair{"LISTBOX", "@LISTBOX"},
                              std::pair{"COMBOBOX", "@COMBOBOX"},
                              std::pair{"SCROLLBAR", "@SCROLLBAR"},
                              std::pair{"#32770", "@DIALOG"}}) {
        auto k = std::make_unique<WindowClass>();
        k->name = name;
        k->exportName = proc;
        classes_.push_back(std::move(k));
    }
}

bool ClassTable::add(const std::string &module, const wire::RegisterClass &r) {
    std::string n = common::upper(r.name);
    // Only classes of the same module clash, so a program may register its own "BUTTON", which
    // find then prefers to the standard one.
    for (auto &k : classes_)
        if (k->module == module && common::upper(k->name) == n) return false;
    auto k = std::make_unique<WindowClass>();
    k->module = module;
    k->name = r.name;
    k->exportName = r.exportName;
    k->menuName = r.menuName;
    k->style = r.style;
    k->hIcon = r.hIcon;
    k->hCursor = r.hCursor;
    k->hbrBackground = r.hbrBackground;
    classes_.push_back(std::move(k));
    return true;
}

const WindowClass *ClassTable::find(const std::string &module, const std::string &name) const {
    std::string n = common::upper(name);
    for (auto &k : classes_)
        if (k->module == module && common::upper(k->name) == n) return k.get();
    for (auto &k : classes_)
        if (k->module.empty() && common::upper(k->name) == n) return k.get();
    return nullptr;
}

void ClassTable::moduleGone(const std::string &module) {
    // This frees the class objects, so windows that point to them must be gone first. An empty
    // name removes nothing, which keeps the standard classes.
    std::erase_if(classes_, [&](auto &k) { return !k->module.empty() && k->module == module; });
}

uint16_t IconTable::add(const wire::RegisterIcon &r) {
    // Handles go up by 4: the first icon gets 0x0400, the next 0x0404.
    uint16_t h = next_;
    next_ = static_cast<uint16_t>(next_ + 4);
    icons_[h] = r.name + " (" + std::to_string(r.width) + "x" + std::to_string(r.height) + ", " +
                std::to_string(r.colors) + " colours)";
    return h;
}

std::string IconTable::describe(uint16_t hIcon) const {
    auto it = icons_.find(hIcon);
    return it == icons_.end() ? "" : it->second;
}

}  // namespace session
