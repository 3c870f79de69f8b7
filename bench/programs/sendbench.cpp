// sendbench.cpp: the sending task of the SendMessage benchmark. Started as
//   sendbench HWND COUNT FILE
// it sends WM_USER to the window HWND (of another task) COUNT times, timing the loop with the
// host's clock, and writes "COUNT NANOSECONDS" to FILE (through a temporary name, so that a file
// that is there is whole). A reply that is not the target's answer ends it with code 1 and no
// file.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    unsigned hwnd = 0;
    long count = 0;
    char path[512];
    if (std::sscanf(lpszCmdLine, "%u %ld %511s", &hwnd, &count, path) != 3 || count <= 0) {
        std::fprintf(stderr, "sendbench: want HWND COUNT FILE, not '%s'\n", lpszCmdLine);
        return 1;
    }

    // One call before the clock starts: the first send sets up what later ones reuse.
    if (SendMessage(static_cast<HWND>(hwnd), WM_USER, 0, 41) != 42) {
        std::fprintf(stderr, "sendbench: window %u does not answer WM_USER\n", hwnd);
        return 1;
    }

    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < count; ++i) {
        if (SendMessage(static_cast<HWND>(hwnd), WM_USER, 0, i) != i + 1) {
            std::fprintf(stderr, "sendbench: send %ld got a wrong answer\n", i);
            return 1;
        }
    }
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();

    std::string tmp = std::string(path) + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "w");
    if (!f) {
        std::perror(tmp.c_str());
        return 1;
    }
    std::fprintf(f, "%ld %lld\n", count, static_cast<long long>(ns));
    if (std::fclose(f) != 0 || std::rename(tmp.c_str(), path) != 0) {
        std::perror(path);
        return 1;
    }
    return 0;
}
