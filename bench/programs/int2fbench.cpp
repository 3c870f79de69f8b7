// int2fbench.cpp: the DOS side of the INT 2Fh benchmark, run in a DOS box of a session in 386
// enhanced mode:
//   INT2FBENCH SIZE COUNT    COUNT calls of AX=1704h (size of CF_TEXT) with the clipboard closed:
//                            each is a round trip to the session (while a machine holds the
//                            clipboard open it asks for a format's data only once)
//   INT2FBENCH CYCLE COUNT   COUNT cycles of open (1701h), empty (1702h), set (1703h) of 64
//                            bytes of CF_TEXT and close (1708h)
// Prints "COUNT NANOSECONDS" for the timed loop, measured with the host's clock. Exit code 1
// with a message when a call fails or the arguments are wrong.
#include <dos.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const unsigned short kCfText = 1;
const unsigned short kDataSize = 64;

unsigned short Call(unsigned short ax, unsigned short dx = 0) {
    union REGS r;
    std::memset(&r, 0, sizeof r);
    r.x.ax = ax;
    r.x.dx = dx;
    int86(0x2F, &r, &r);
    return r.x.ax;
}

unsigned long Size() {
    union REGS r;
    std::memset(&r, 0, sizeof r);
    r.x.ax = 0x1704;
    r.x.dx = kCfText;
    int86(0x2F, &r, &r);
    return (static_cast<unsigned long>(r.x.dx) << 16) | r.x.ax;
}

bool Set(char far *data) {
    union REGS r;
    struct SREGS s;
    std::memset(&r, 0, sizeof r);
    segread(&s);
    r.x.ax = 0x1703;
    r.x.dx = kCfText;
    s.es = FP_SEG(data);
    r.x.bx = FP_OFF(data);
    r.x.si = 0;
    r.x.cx = kDataSize;
    int86x(0x2F, &r, &r, &s);
    return r.x.ax != 0;
}

int Fail(const char *what) {
    std::printf("int2fbench: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3 || (std::strcmp(argv[1], "SIZE") != 0 && std::strcmp(argv[1], "CYCLE") != 0) ||
        std::atol(argv[2]) <= 0)
        return Fail("usage: INT2FBENCH SIZE|CYCLE COUNT");
    bool cycle = std::strcmp(argv[1], "CYCLE") == 0;
    long count = std::atol(argv[2]);

    if (Call(0x1700) == 0x1700) return Fail("no clipboard services (not in enhanced mode?)");
    char far *data = static_cast<char far *>(_fmalloc(kDataSize));
    if (!data) return Fail("no memory for the data");
    std::memset(data, 'x', kDataSize);

    // Data to measure the size of, and a first round of every call before the clock starts.
    if (!Call(0x1701) || !Call(0x1702) || !Set(data) || !Call(0x1708))
        return Fail("the first open, empty, set and close failed");
    if (!Call(0x1701)) return Fail("open failed");
    if (Size() != kDataSize) return Fail("the size of the data set is not 64");

    Call(0x1708);

    auto start = std::chrono::steady_clock::now();
    if (!cycle) {
        // A machine that has not opened the clipboard gets no data from it: size 0.
        for (long i = 0; i < count; ++i)
            if (Size() != 0) return Fail("a size call with the clipboard closed gave data");
    } else {
        for (long i = 0; i < count; ++i)
            if (!Call(0x1701) || !Call(0x1702) || !Set(data) || !Call(0x1708))
                return Fail("a cycle failed");
    }
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    _ffree(data);

    // Leave the clipboard as it was found.
    Call(0x1701);
    Call(0x1702);
    Call(0x1708);
    std::printf("%ld %lld\n", count, static_cast<long long>(ns));
    return 0;
}
