/* probe.cpp: the Windows test program of the session tests.
 *
 * Command line: MODE NAME [ARGS...]. It opens a top-level window titled NAME, does what MODE
 * says, then runs a message loop until the window is closed or the mode quits. What it sees it
 * writes to PROBE.INI in the Windows directory, section [probe], as NAME.KEY=VALUE (and the
 * shared key "trace" for the order of events across tasks), where the test reads it back.
 *
 * Every window answers the test messages below whatever its mode, and its system menu has the
 * test commands, which the test chooses with `win menu`. */
#include <windows.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define WM_NEST (WM_USER + 1) /* wParam the sender, lParam the depth */
#define WM_SEQ (WM_USER + 2)  /* wParam a sequence number */
#define WM_PING (WM_USER + 3) /* wParam the window to answer with WM_PONG */
#define WM_PONG (WM_USER + 4)
#define WM_BCAST (WM_USER + 5)
#define WM_SHARE (WM_USER + 6) /* wParam a global block holding text */

#define IDM_KILLTIMER 0x0101
#define IDM_SETTIMER 0x0102
#define IDM_LEAVECHAIN 0x0103
#define IDM_TRYFAULTS 0x0104
#define IDM_CLOSECLIP 0x0105
#define IDM_OPENCLIP 0x0106

#define CF_PROBE_SET 0x0201  /* what a writer or a DOS program puts on the clipboard */
#define CF_PROBE_SEEN 0x0202 /* what a viewer adds to it */

static std::string g_mode, g_name;
static std::vector<std::string> g_args;
static HWND g_hwnd, g_next;
static int g_timers, g_draws, g_depth, g_maxDepth, g_destroyClip, g_chain, g_bcast;
static bool g_inChain;
static int g_opens, g_pauses;
static std::string g_seq;
/* Read by GetInstanceData in a second instance: the same place in every instance's data. */
static char g_instanceName[32];

static std::string num(long v) {
    char b[32];
    std::snprintf(b, sizeof b, "%ld", v);
    return b;
}

static std::string hex(unsigned v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%04X", v);
    return b;
}

static void put(const std::string &key, const std::string &value) {
    WritePrivateProfileString("probe", (g_name + "." + key).c_str(), value.c_str(), "PROBE.INI");
}

/* Appends an event to the trace that all probes of a test share. Only one task runs at a
 * time in a chain of sends, so the read and write do not race. */
static void trace(const std::string &event) {
    char buf[512];
    GetPrivateProfileString("probe", "trace", "", buf, sizeof buf, "PROBE.INI");
    std::string t = buf;
    t += (t.empty() ? "" : " ") + event;
    WritePrivateProfileString("probe", "trace", t.c_str(), "PROBE.INI");
}

static HWND argHwnd(size_t i) {
    return i < g_args.size() ? (HWND)std::strtoul(g_args[i].c_str(), nullptr, 0) : 0;
}

static std::string blockText(HANDLE h) {
    LPSTR p = h ? GlobalLock(h) : nullptr;
    if (!p) return "none";
    std::string s(p, GlobalSize(h));
    GlobalUnlock(h);
    return s;
}

static HANDLE textBlock(const std::string &s, WORD flags) {
    HANDLE h = GlobalAlloc(flags, s.size() + 1);
    if (!h) return 0;
    LPSTR p = GlobalLock(h);
    std::memcpy(p, s.c_str(), s.size() + 1);
    GlobalUnlock(h);
    return h;
}

static bool putClipText(WORD format, const std::string &s) {
    HANDLE h = textBlock(s, GMEM_MOVEABLE | GMEM_DDESHARE);
    return h && SetClipboardData(format, h) == h;
}

/* A viewer that the test holds as it is told of a change, before it asks anything of the
 * session: it says so on the first named pipe of its arguments and goes on when a byte comes on
 * the second (neither is a Windows call). Then its first call is the open. */
static void pausedOpen() {
    int said = open(g_args.size() > 0 ? g_args[0].c_str() : "", O_WRONLY);
    if (said >= 0) {
        (void)!write(said, "d", 1);
        close(said);
    }
    int go = open(g_args.size() > 1 ? g_args[1].c_str() : "", O_RDONLY);
    char byte;
    if (go >= 0) {
        (void)!read(go, &byte, 1);
        close(go);
    }
    BOOL opened = OpenClipboard(g_hwnd);
    put("open", num(opened));
    if (opened) {
        put("saw", blockText(GetClipboardData(CF_PROBE_SET)));
        CloseClipboard();
    }
    put("pauses", num(++g_pauses));
}

/* The same after a look at the clipboard and the start of a host program, as a hub does. */
static void execThenPausedOpen() {
    BOOL first = OpenClipboard(g_hwnd);
    if (first) CloseClipboard();
    WORD started = WinExec("true", SW_SHOWNORMAL);
    pausedOpen();
    put("first", num(first));
    put("started", num(started > 31));
}

/* A viewer's notification: it looks at the clipboard inside the writer's close. */
static void drawClipboard() {
    /* A viewer whose last call in the message is an open that it leaves open. */
    if (g_mode == "holdviewer" && g_inChain) {
        OpenClipboard(g_hwnd);
        return;
    }
    if (g_mode == "pauseviewer" && g_inChain) pausedOpen();
    if (g_mode == "execviewer" && g_inChain) execThenPausedOpen();
    /* A viewer that starts a program when told and goes on without opening the clipboard. */
    if (g_mode == "startviewer" && g_inChain)
        put("started", num(WinExec("true", SW_SHOWNORMAL) > 31));
    ++g_draws;
    g_maxDepth = g_depth + 1 > g_maxDepth ? g_depth + 1 : g_maxDepth;
    ++g_depth;
    trace(g_name + ":draw");
    if (g_mode == "addviewer" || g_mode == "dosviewer") {
        if (OpenClipboard(g_hwnd)) {
            HANDLE set = GetClipboardData(CF_PROBE_SET);
            put("saw", blockText(set));
            /* Adding data makes a change of its own: the close notifies again, nested. */
            if (set && !GetClipboardData(CF_PROBE_SEEN))
                putClipText(CF_PROBE_SEEN, g_mode == "addviewer" ? "added by " + g_name
                                                                 : "seen:" + blockText(set));
            CloseClipboard();
        }
    }
    --g_depth;
    put("draws", num(g_draws));
    put("maxdepth", num(g_maxDepth));
    if (g_next) SendMessage(g_next, WM_DRAWCLIPBOARD, 0, 0);
}

/* The clipboard's formats as a task sees them with EnumClipboardFormats, at most 16. */
static std::string enumFormats() {
    std::string order;
    WORD f = EnumClipboardFormats(0);
    for (int i = 0; f && i < 16; ++i, f = EnumClipboardFormats(f))
        order += (order.empty() ? "" : ",") + hex(f);
    return order;
}

static void clipFormats() {
    put("count0", num(CountClipboardFormats()));
    OpenClipboard(g_hwnd);
    EmptyClipboard();
    putClipText(CF_PROBE_SET, "b");
    putClipText(CF_TEXT, "a");
    putClipText(CF_PROBE_SEEN, "c");
    putClipText(CF_TEXT, "again"); /* a format put again keeps its place */
    put("count", num(CountClipboardFormats()));
    put("order", enumFormats());
    put("afterlast", hex(EnumClipboardFormats(CF_PROBE_SEEN)));
    put("afterabsent", hex(EnumClipboardFormats(CF_OEMTEXT)));
    put("text", num(IsClipboardFormatAvailable(CF_TEXT)));
    put("oemtext", num(IsClipboardFormatAvailable(CF_OEMTEXT)));
    CloseClipboard();
}

/* Enumerated at once after the open, after sets of this open and after an empty of it, before
 * anything else is asked: the order is the session's all the same. */
static void enumAtOnce() {
    OpenClipboard(g_hwnd);
    EmptyClipboard();
    putClipText(CF_PROBE_SET, "b");
    putClipText(CF_TEXT, "a");
    CloseClipboard();
    OpenClipboard(g_hwnd);
    put("reopened", enumFormats());
    putClipText(CF_PROBE_SEEN, "c");
    putClipText(CF_PROBE_SET, "again");
    put("afterset", enumFormats());
    EmptyClipboard();
    putClipText(CF_OEMTEXT, "d");
    put("afterempty", enumFormats());
    CloseClipboard();
}

static void tryFaults() {
    HANDLE a1 = GlobalAlloc(GMEM_MOVEABLE, 16);
    HANDLE a2 = GlobalAlloc(GMEM_MOVEABLE, 16);
    put("alloc1", a1 ? "ok" : "0");
    put("alloc2", a2 ? "ok" : "0");
    HANDLE h = a2 ? a2 : a1;
    LPSTR l1 = h ? GlobalLock(h) : nullptr;
    LPSTR l2 = h ? GlobalLock(h) : nullptr;
    put("lock1", l1 ? "ok" : "0");
    put("lock2", l2 ? "ok" : "0");
    if (l1) GlobalUnlock(h);
    if (l2) GlobalUnlock(h);
    if (a1) GlobalFree(a1);
    if (a2) GlobalFree(a2);
}

static void sysCommand(WPARAM id) {
    switch (id) {
        case IDM_KILLTIMER:
            put("kill", num(KillTimer(g_hwnd, 1)));
            break;
        case IDM_SETTIMER:
            put("set", num(SetTimer(g_hwnd, 1, 100, nullptr)));
            break;
        case IDM_LEAVECHAIN:
            put("left", num(ChangeClipboardChain(g_hwnd, g_next)));
            break;
        case IDM_TRYFAULTS:
            tryFaults();
            break;
        case IDM_CLOSECLIP:
            put("closed", num(CloseClipboard()));
            break;
        case IDM_OPENCLIP:
            put("opened", num(OpenClipboard(g_hwnd)));
            put("opens", num(++g_opens));
            break;
    }
}

LONG FAR PASCAL PROBEWNDPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_NEST: {
            long depth = lParam;
            trace(g_name + "<" + num(depth));
            long r = depth;
            if (depth < 3) r = SendMessage(wParam, WM_NEST, hWnd, depth + 1) * 10 + depth;
            trace(g_name + ">" + num(depth));
            return r;
        }
        case WM_SEQ:
            g_seq += (g_seq.empty() ? "" : ",") + num(wParam);
            put("seq", g_seq);
            return 0;
        case WM_PING:
            PostMessage(wParam, WM_PONG, 0, 0);
            return 0;
        case WM_BCAST:
            put("bcast", num(++g_bcast));
            return 0;
        case WM_SHARE:
            put("shared", blockText(wParam));
            return 1;
        case WM_TIMER:
            put("timer", num(++g_timers));
            return 0;
        case WM_DRAWCLIPBOARD:
            drawClipboard();
            return 0;
        case WM_DESTROYCLIPBOARD:
            put("destroyclip", num(++g_destroyClip));
            return 0;
        case WM_CHANGECBCHAIN:
            put("cbchain", num(++g_chain));
            if (wParam == g_next)
                g_next = LOWORD(lParam);
            else if (g_next)
                SendMessage(g_next, WM_CHANGECBCHAIN, wParam, lParam);
            return 0;
        case WM_SYSCOMMAND:
            put("syscommand", hex(wParam));
            if (wParam < 0xF000) {
                sysCommand(wParam);
                return 0;
            }
            break;
        case WM_MOVE:
        case WM_SIZE:
            /* Traced in the mode that moves windows only: the others' traces stay as they were. */
            if (g_mode == "place")
                trace(std::string(hWnd == g_hwnd ? "" : "child.") +
                      (msg == WM_MOVE ? "move:" + num((short)LOWORD(lParam)) + "," +
                                            num((short)HIWORD(lParam))
                                      : "size" + num(wParam) + ":" + num(LOWORD(lParam)) + "x" +
                                            num(HIWORD(lParam))));
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

/* What the mode does once its window is up. A result other than -1 quits with it. */
static int start(HANDLE hInstance, HANDLE hPrevInstance) {
    const std::string &m = g_mode;
    if (m == "nest") {
        long r = SendMessage(argHwnd(0), WM_NEST, g_hwnd, 1);
        put("result", num(r));
    } else if (m == "post") {
        for (int i = 1; i <= 5; ++i) PostMessage(argHwnd(0), WM_SEQ, i, 0);
    } else if (m == "quit") {
        PostQuitMessage(std::atoi(g_args.empty() ? "0" : g_args[0].c_str()));
    } else if (m == "basics") {
        put("post0", num(PostMessage(0, WM_SEQ, 1, 0)));
        put("postnone", num(PostMessage(0x1234, WM_SEQ, 1, 0)));
        put("winflags", hex(GetWinFlags()));
        put("hinstance", hex(hInstance));
        put("hprev", hex(hPrevInstance));
    } else if (m == "bcast") {
        SendMessage(0xFFFF, WM_BCAST, 0, 0);
        put("sent", "1");
    } else if (m == "peek") {
        MSG msg;
        PostMessage(argHwnd(0), WM_PING, g_hwnd, 0);
        put("peek", num(PeekMessage(&msg, 0, WM_PONG, WM_PONG, PM_REMOVE)));
    } else if (m == "timer") {
        put("set", num(SetTimer(g_hwnd, 1, 100, nullptr)));
    } else if (m == "clipopen") {
        put("open", num(OpenClipboard(g_hwnd)));
    } else if (m == "tryopen") {
        BOOL ok = OpenClipboard(g_hwnd);
        put("open", num(ok));
        if (ok) CloseClipboard();
    } else if (m == "owner" || m == "writer") {
        put("open", num(OpenClipboard(g_hwnd)));
        put("empty", num(EmptyClipboard()));
        put("set", num(putClipText(m == "owner" ? CF_TEXT : CF_PROBE_SET,
                                   g_args.empty() ? "" : g_args[0])));
        put("close", num(CloseClipboard()));
        if (m == "writer") {
            /* What the viewers added inside the close is there as soon as it returns. */
            OpenClipboard(g_hwnd);
            put("after", blockText(GetClipboardData(CF_PROBE_SEEN)));
            CloseClipboard();
        }
    } else if (m == "rewrite") {
        /* What the opener reads follows its own empty and set; closed, it reads nothing. */
        put("open", num(OpenClipboard(g_hwnd)));
        put("before", blockText(GetClipboardData(CF_TEXT)));
        put("empty", num(EmptyClipboard()));
        put("emptied", blockText(GetClipboardData(CF_TEXT)));
        put("set", num(putClipText(CF_TEXT, g_args.empty() ? "" : g_args[0])));
        put("after", blockText(GetClipboardData(CF_TEXT)));
        put("close", num(CloseClipboard()));
        put("closed", blockText(GetClipboardData(CF_TEXT)));
    } else if (m == "twoformats") {
        /* One block put as two formats in one open: the second is refused. */
        put("open", num(OpenClipboard(g_hwnd)));
        put("empty", num(EmptyClipboard()));
        HANDLE h = textBlock("both", GMEM_MOVEABLE | GMEM_DDESHARE);
        /* One right after the other, with no other call between them. */
        HANDLE first = SetClipboardData(CF_TEXT, h);
        HANDLE second = SetClipboardData(CF_OEMTEXT, h);
        HANDLE again = SetClipboardData(CF_TEXT, h);
        put("first", num(first == h));
        put("second", num(second == h));
        put("again", num(again == h));
        put("close", num(CloseClipboard()));
    } else if (m == "replace") {
        /* A set that replaces the format's block frees that block before it returns. */
        put("open", num(OpenClipboard(g_hwnd)));
        put("empty", num(EmptyClipboard()));
        HANDLE a = textBlock("first", GMEM_MOVEABLE | GMEM_DDESHARE);
        HANDLE b = textBlock("second", GMEM_MOVEABLE | GMEM_DDESHARE);
        /* One right after the other, and the replaced block looked at before any other call. */
        BOOL setA = SetClipboardData(CF_TEXT, a) == a;
        BOOL setB = SetClipboardData(CF_TEXT, b) == b;
        DWORD replaced = GlobalSize(a);
        put("a", num(setA));
        put("b", num(setB));
        put("replaced", num(static_cast<long>(replaced)));
        put("now", blockText(GetClipboardData(CF_TEXT)));
        put("close", num(CloseClipboard()));
    } else if (m == "empty") {
        put("open", num(OpenClipboard(g_hwnd)));
        put("empty", num(EmptyClipboard()));
        put("close", num(CloseClipboard()));
    } else if (m == "enumatonce") {
        enumAtOnce();
    } else if (m == "formats") {
        clipFormats();
    } else if (m == "seeformats") {
        /* Without opening the clipboard: counted and asked for, but not enumerated. */
        put("count", num(CountClipboardFormats()));
        put("text", num(IsClipboardFormatAvailable(CF_TEXT)));
        put("enum", hex(EnumClipboardFormats(0)));
    } else if (m == "getviewer") {
        put("viewer", hex(GetClipboardViewer()));
    } else if (m == "badchain") {
        put("result", num(ChangeClipboardChain(argHwnd(0), 0)));
    } else if (m == "debug") {
        OutputDebugString(("probe " + g_name + " says hello\r\n").c_str());
    } else if (m == "viewer" || m == "addviewer" || m == "dosviewer" || m == "pauseviewer" ||
               m == "execviewer" || m == "holdviewer" || m == "startviewer") {
        g_next = SetClipboardViewer(g_hwnd);
        g_inChain = true;
        put("prev", hex(g_next));
        put("drawsatset", num(g_draws));
    } else if (m == "inst") {
        std::strncpy(g_instanceName, g_name.c_str(), sizeof g_instanceName - 1);
        put("hinstance", hex(hInstance));
        put("hprev", hex(hPrevInstance));
        if (hPrevInstance) {
            int n = GetInstanceData(hPrevInstance, g_instanceName, sizeof g_instanceName);
            put("got", num(n));
            put("instdata", g_instanceName);
        }
    } else if (m == "exec") {
        std::string line;
        for (auto &a : g_args) line += (line.empty() ? "" : " ") + a;
        put("exec", num(WinExec(line.c_str(), SW_SHOWNORMAL)));
    } else if (m == "profile") {
        char buf[128];
        GetPrivateProfileString("settings", "colour", "def", buf, sizeof buf, "PRIVATE.INI");
        put("colour", buf);
        GetPrivateProfileString("SETTINGS", "Absent", "fallback", buf, sizeof buf, "private.ini");
        put("absent", buf);
        GetPrivateProfileString("nosection", "colour", "nodef", buf, sizeof buf, "PRIVATE.INI");
        put("nosection", buf);
        put("write1", num(WritePrivateProfileString("SeTTings", "COLOUR", "Green", "PRIVATE.INI")));
        put("write2", num(WritePrivateProfileString("settings", "added", "1", "PRIVATE.INI")));
        GetPrivateProfileString("Settings", "Colour", "def", buf, sizeof buf, "PRIVATE.INI");
        put("colour2", buf);
        GetProfileString("WINDOWS", "Device", "none", buf, sizeof buf);
        put("device", buf);
        GetProfileString("windows", "nokey", "winini-default", buf, sizeof buf);
        put("winabsent", buf);
        put("write3", num(WriteProfileString("Probe", "written", "yes")));
    } else if (m == "files") {
        // ARGS: names to open for reading (each gives its DOS path and text, or its error),
        // then "+NAME" to make a file and "@NAME" to write a profile file.
        char buf[256];
        GetModuleFileName(0, buf, sizeof buf);
        put("module", buf);
        GetWindowsDirectory(buf, sizeof buf);
        put("windir", buf);
        GetSystemDirectory(buf, sizeof buf);
        put("sysdir", buf);
        for (size_t i = 0; i < g_args.size(); ++i) {
            const std::string &a = g_args[i];
            std::string key = "arg" + num(long(i));
            OFSTRUCT of;
            if (a[0] == '+') {
                int h = _lcreat(a.c_str() + 1, 0);
                put(key, h == -1 ? "cannot make" : num(_lwrite(h, "made\r\n", 6)));
                if (h != -1) _lclose(h);
                continue;
            }
            if (a[0] == '@') {
                put(key, num(WritePrivateProfileString("s", "k", "v", a.c_str() + 1)));
                continue;
            }
            int h = OpenFile(a.c_str(), &of, OF_READ);
            if (h == -1) {
                put(key, "error " + num(of.nErrCode));
                continue;
            }
            WORD n = _lread(h, buf, sizeof buf - 1);
            buf[n == (WORD)-1 ? 0 : n] = 0;
            buf[std::strcspn(buf, "\r\n")] = 0;  // the first line: a value is one line
            _lclose(h);
            put(key, std::string((const char *)of.szPathName) + " " + buf);
        }
    } else if (m == "msgbox") {
        int r = MessageBox(g_hwnd, "Something happened.", "Probe Box", MB_YESNO | MB_ICONQUESTION);
        put("msgbox", num(r));
    } else if (m == "hold") {
        /* Dies, as the test kills it, with the clipboard open and blocks of its own. */
        put("block1", num(GlobalAlloc(GMEM_MOVEABLE, 100)));
        put("block2", num(GlobalAlloc(GMEM_MOVEABLE, 200)));
        put("open", num(OpenClipboard(g_hwnd)));
        EmptyClipboard();
        put("set", num(putClipText(CF_TEXT, "held")));
    } else if (m == "leave") {
        put("block", num(GlobalAlloc(GMEM_MOVEABLE, 300)));
        OpenClipboard(g_hwnd);
        EmptyClipboard();
        put("set", num(putClipText(CF_TEXT, "left behind")));
        CloseClipboard();
        return 3;
    } else if (m == "share") {
        HANDLE h = textBlock("written by " + g_name, GMEM_MOVEABLE | GMEM_DDESHARE);
        put("sent", num(SendMessage(argHwnd(0), WM_SHARE, h, 0)));
        put("free", num(GlobalFree(h)));
    } else if (m == "alloc") {
        std::vector<HANDLE> blocks;
        for (size_t i = 0; i < g_args.size(); ++i) {
            HANDLE h = GlobalAlloc(GMEM_MOVEABLE, std::strtoul(g_args[i].c_str(), nullptr, 0));
            put("alloc" + num(i + 1), h ? "ok" : "0");
            if (h) blocks.push_back(h);
        }
        for (HANDLE h : blocks) GlobalFree(h);
    } else if (m == "keptalloc") {
        /* Blocks made while the clipboard is open, and an open with none made. */
        put("open", num(OpenClipboard(g_hwnd)));
        HANDLE a = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 10);
        HANDLE b = GlobalAlloc(GMEM_MOVEABLE, 10);
        LPSTR p = GlobalLock(a);
        bool zero = p != nullptr;
        for (int i = 0; p && i < 10; ++i) zero = zero && p[i] == 0;
        GlobalUnlock(a);
        put("a", num(static_cast<long>(GlobalSize(a))) + (zero ? " zero" : " dirty"));
        put("b", num(static_cast<long>(GlobalSize(b))));
        CloseClipboard();
        OpenClipboard(g_hwnd);
        put("c", num(static_cast<long>(GlobalSize(GlobalAlloc(GMEM_MOVEABLE, 3000)))));
        CloseClipboard();
        OpenClipboard(g_hwnd);
        put("close", num(CloseClipboard()));
    } else if (m == "badfree") {
        put("none", hex(GlobalFree(0x1236)));
        HANDLE h = GlobalAlloc(GMEM_MOVEABLE, 8);
        put("first", hex(GlobalFree(h)));
        put("again", hex(GlobalFree(h)));
    } else if (m == "atom") {
        /* Pairs of OP ARG: add NAME, find NAME, delete ATOM, name ATOM; each result is put as
         * OP<n>, n counting the pairs from 1. */
        for (size_t i = 0; i + 1 < g_args.size(); i += 2) {
            const std::string &op = g_args[i], &arg = g_args[i + 1];
            ATOM a = (ATOM)std::strtoul(arg.c_str(), nullptr, 0);
            std::string key = op + num(i / 2 + 1);
            if (op == "add") put(key, hex(GlobalAddAtom(arg.c_str())));
            if (op == "find") put(key, hex(GlobalFindAtom(arg.c_str())));
            if (op == "delete") put(key, hex(GlobalDeleteAtom(a)));
            if (op == "name") {
                char buf[64];
                put(key, GlobalGetAtomName(a, buf, sizeof buf) ? buf : "none");
            }
        }
    } else if (m == "many") {
        /* COUNT hidden child windows, each titled "Child N " and as many x as make LENGTH
         * characters: a screen larger than any packet of the session's link. */
        int count = g_args.size() > 0 ? std::atoi(g_args[0].c_str()) : 0;
        size_t length = g_args.size() > 1 ? std::strtoul(g_args[1].c_str(), nullptr, 10) : 0;
        for (int i = 1; i <= count; ++i) {
            std::string title = "Child " + num(i) + " ";
            if (title.size() < length) title.append(length - title.size(), 'x');
            if (!CreateWindow("Probe", title.c_str(), WS_CHILD, 0, 0, 10, 10, g_hwnd, 0,
                              hInstance, nullptr))
                return 102;
        }
        put("children", num(count));
    } else if (m == "place") {
        /* A child, then moves and sizes of it and of the window, each step marked in the trace;
         * the client area's size as the window ends, and at its largest. */
        HWND child = CreateWindow("Probe", "Child", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, g_hwnd,
                                  (HMENU)7, hInstance, nullptr);
        RECT rc;
        trace("|movewindow");
        MoveWindow(g_hwnd, 30, 40, 300, 200, TRUE);
        trace("|child");
        MoveWindow(child, 7, 8, 60, 50, TRUE);
        trace("|nosize");
        SetWindowPos(g_hwnd, 0, 50, 60, 999, 999, SWP_NOSIZE | SWP_NOZORDER);
        trace("|nomove");
        SetWindowPos(g_hwnd, 0, 999, 999, 250, 150, SWP_NOMOVE | SWP_NOZORDER);
        trace("|same");
        MoveWindow(g_hwnd, 50, 60, 250, 150, TRUE);
        trace("|maximize");
        ShowWindow(g_hwnd, SW_SHOWMAXIMIZED);
        GetClientRect(g_hwnd, &rc);
        put("maxclient", num(rc.right) + "x" + num(rc.bottom));
        trace("|restore");
        ShowWindow(g_hwnd, SW_RESTORE);
        trace("|minimize");
        ShowWindow(g_hwnd, SW_SHOWMINIMIZED);
        trace("|restore");
        ShowWindow(g_hwnd, SW_RESTORE);
        GetClientRect(g_hwnd, &rc);
        put("client", num(rc.right) + "x" + num(rc.bottom));
    } else if (m == "own") {
        put("plain", num(GlobalAlloc(GMEM_MOVEABLE, 40)));
        put("shared", num(GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 40)));
    }
    return -1;
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    std::vector<std::string> words;
    for (char *p = std::strtok(lpszCmdLine, " "); p; p = std::strtok(nullptr, " "))
        words.push_back(p);
    g_mode = words.size() > 0 ? words[0] : "idle";
    g_name = words.size() > 1 ? words[1] : "probe";
    if (words.size() > 2) g_args.assign(words.begin() + 2, words.end());

    if (!hPrevInstance) {
        WNDCLASS wc;
        std::memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = PROBEWNDPROC;
        wc.hInstance = hInstance;
        wc.lpszClassName = "Probe";
        if (!RegisterClass(&wc)) return 100;
    }
    g_hwnd = CreateWindow("Probe", g_name.c_str(), WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, 0, 0,
                          hInstance, nullptr);
    if (!g_hwnd) return 101;
    HMENU sys = GetSystemMenu(g_hwnd, FALSE);
    AppendMenu(sys, MF_SEPARATOR, 0, nullptr);
    AppendMenu(sys, MF_STRING, IDM_KILLTIMER, "&Kill timer");
    AppendMenu(sys, MF_STRING, IDM_SETTIMER, "Set &timer");
    AppendMenu(sys, MF_STRING, IDM_LEAVECHAIN, "&Leave chain");
    AppendMenu(sys, MF_STRING, IDM_TRYFAULTS, "Try &faults");
    AppendMenu(sys, MF_STRING, IDM_CLOSECLIP, "Close clip&board");
    AppendMenu(sys, MF_STRING, IDM_OPENCLIP, "&Open clipboard");
    ShowWindow(g_hwnd, nCmdShow);
    UpdateWindow(g_hwnd);

    int quit = start(hInstance, hPrevInstance);
    if (quit != -1) {
        DestroyWindow(g_hwnd);
        return quit;
    }
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
