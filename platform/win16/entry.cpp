// The process entry of every Windows program. Started by the session (WinExec gave it a task
// token), the program joins the session and runs WinMain; started from a shell, it runs its DOS
// part, as a Windows executable does at the DOS prompt.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "task.h"

// The DOS stub that the module definition names, when the build linked one in.
int w16_stub_main(int argc, char **argv) __attribute__((weak));

namespace {
int defaultStub() {
    std::fputs("This program requires Microsoft Windows.\r\n", stdout);
    return 1;
}

int runTask(const std::string &dir, const std::string &token) {
    w16::Task &t = w16::Task::get();
    std::string error;
    if (!t.joinAsTask(dir, token, &error)) {
        std::fprintf(stderr, "%s: cannot join the session in %s: %s\n", t.exePath().c_str(),
                     dir.c_str(), error.c_str());
        return 1;
    }
    auto &h = t.hello();
    std::string cmdLine = h.cmdLine;
    int result = WinMain(h.hInstance, h.hPrevInstance, cmdLine.data(), h.cmdShow);
    // Windows destroys what a task leaves behind when it ends.
    for (HWND hwnd : t.windows())
        if (IsWindow(hwnd) && !GetParent(hwnd)) DestroyWindow(hwnd);
    std::fflush(nullptr);
    return result;
}
}  // namespace

int main(int argc, char **argv) {
    const char *dir = std::getenv("WIN_SESSION");
    const char *token = std::getenv("WIN_TASK");
    if (dir && token && *token) {
        std::string d = dir, k = token;
        unsetenv("WIN_TASK");  // a program this one starts is not this task
        return runTask(d, k);
    }
    if (w16_stub_main) return w16_stub_main(argc, argv);
    return defaultStub();
}
