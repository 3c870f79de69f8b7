// windesk DIR PORT: the server behind `win desktop`, which checked its arguments.
#include <cstdio>
#include <cstdlib>

#include "desktop.h"
#include "verbs.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fputs("usage: windesk DIR PORT (started by win desktop)\n", stderr);
        return 2;
    }
    try {
        return wincmd::serveDesktop(argv[1], std::atoi(argv[2]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "win desktop: %s\n", e.what());
        return 1;
    }
}
