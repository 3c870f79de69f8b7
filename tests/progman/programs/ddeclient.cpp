/* ddeclient.cpp: a small DDE client for tests.
 *
 *   ddeclient [-a APP] [-t TOPIC] [-l FILE] [-q] [-n] [-r ITEM [-f FORMAT]] [COMMANDS...]
 *
 * Broadcasts WM_DDE_INITIATE for APP and TOPIC (default PROGMAN; "-" means atom 0, any),
 * executes the rest of the command line (if any) on the first server that answered, then
 * terminates every conversation, waits for the servers' answers and ends. Without -q it waits
 * for the execute's acknowledgement before terminating; with -q it posts the terminate right
 * after the execute, as an installer that does not wait does; otherwise it also handles what
 * is already on its way before it terminates. Data that arrives is acknowledged when it asks for
 * it (positively, or negatively with -n); its atom is deleted when it is not acknowledged, its
 * block freed when fRelease is set. Data that arrives after its terminate is discarded: block
 * freed, atom deleted, nothing answered. It ends by itself only; a server that
 * never answers leaves it waiting. With -r, after the execute (if any) it requests ITEM in
 * FORMAT (default CF_TEXT) from the first server and waits for the data or the refusal.
 *
 * What happened goes into FILE (default DDECLNT.INI), section [result]:
 *   Servers=N, Server1=APP|TOPIC ...  the initiation's answers (names read from their atoms)
 *   Ack=0x8000 | 0x0000 | none        the execute's status word
 *   BlockBack=1|0                     the acknowledgement handed the command block back
 *   Data=ITEM|FORMAT|ACKREQ|RELEASE|TEXT;...   the data received (CR and LF in TEXT written
 *                                     as \r and \n)
 *   RequestAck=0x0000                 the request's refusal, with its atom handed back or not
 *   RequestAtomBack=1|0
 *   Events=...                        the messages received, in order (ack, data,
 *                                     data-discarded, data-unreadable, terminate)
 *   Done=1                            every conversation ended */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#define NAME_SIZE 256

static HWND hClientWnd;
static std::string logFile = "DDECLNT.INI";
struct Server {
    HWND hWnd;
    BOOL terminateSent; /* we posted WM_DDE_TERMINATE */
    BOOL ended;         /* its WM_DDE_TERMINATE came */
};

static std::vector<Server> servers;
static BOOL initiating, ackSeen, negativeData;
static ATOM aRequest;        /* the item of the request on its way */
static BOOL requestAnswered; /* its data or refusal came */
static HANDLE hCommands;
static std::string events, dataSeen;

static void Record(const char *key, const std::string &value) {
    WritePrivateProfileString("result", key, value.c_str(), logFile.c_str());
}

static std::string AtomName(ATOM a) {
    char name[NAME_SIZE];
    if (!a || !GlobalGetAtomName(a, name, sizeof name)) return "";
    return name;
}

static void Event(const std::string &e) {
    events += (events.empty() ? "" : " ") + e;
    Record("Events", events);
}

static Server *FindServer(HWND hServer) {
    for (auto &s : servers)
        if (s.hWnd == hServer && !s.ended) return &s;
    return NULL;
}

static BOOL AllEnded(void) {
    for (auto &s : servers)
        if (!s.ended) return FALSE;
    return TRUE;
}

static void OnData(HWND hServer, HANDLE hData, ATOM aItem) {
    Server *s = FindServer(hServer);
    if (!s || s->terminateSent) {
        /* A conversation that is ending takes no more data: it is discarded unanswered. */
        Event("data-discarded");
        GlobalFree(hData);
        if (aItem) GlobalDeleteAtom(aItem);
        return;
    }
    DDEDATA *p = (DDEDATA *)GlobalLock(hData);
    if (!p) {
        Event("data-unreadable");
        return;
    }
    BOOL ackReq = p->fAckReq, release = p->fRelease;
    std::string raw((char *)p + 4, strnlen((char *)p + 4, GlobalSize(hData) - 4)), text;
    for (char ch : raw) {
        if (ch == '\r')
            text += "\\r";
        else if (ch == '\n')
            text += "\\n";
        else
            text += ch;
    }
    if (aRequest && aItem == aRequest) requestAnswered = TRUE;
    dataSeen += (dataSeen.empty() ? "" : ";") + AtomName(aItem) + "|" +
                std::to_string(p->cfFormat) + "|" + (ackReq ? "1" : "0") + "|" +
                (release ? "1" : "0") + "|" + text;
    GlobalUnlock(hData);
    Record("Data", dataSeen);
    Event("data");
    if (ackReq) {
        if (!PostMessage(hServer, WM_DDE_ACK, hClientWnd,
                         MAKELONG(negativeData ? 0 : 0x8000, aItem)))
            GlobalDeleteAtom(aItem);
    } else if (aItem) {
        GlobalDeleteAtom(aItem);
    }
    if (release) GlobalFree(hData);
}

LONG FAR PASCAL DDECLIENTWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_DDE_ACK:
            if (initiating) {
                /* The names are read; the atoms stay the server's. */
                servers.push_back({(HWND)wParam, FALSE, FALSE});
                std::string key = "Server" + std::to_string(servers.size());
                Record(key.c_str(), AtomName(LOWORD(lParam)) + "|" + AtomName(HIWORD(lParam)));
                return 0;
            }
            Event("ack");
            if (aRequest && !requestAnswered && HIWORD(lParam) == aRequest) {
                char status[16];
                requestAnswered = TRUE;
                snprintf(status, sizeof status, "0x%04X", LOWORD(lParam));
                Record("RequestAck", status);
                Record("RequestAtomBack", "1");
                GlobalDeleteAtom(HIWORD(lParam));
                return 0;
            }
            if (hCommands && !ackSeen) {
                char status[16];
                ackSeen = TRUE;
                snprintf(status, sizeof status, "0x%04X", LOWORD(lParam));
                Record("Ack", status);
                Record("BlockBack", HIWORD(lParam) == hCommands ? "1" : "0");
                if (HIWORD(lParam)) GlobalFree(HIWORD(lParam));
            }
            return 0;
        case WM_DDE_DATA:
            OnData((HWND)wParam, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_DDE_TERMINATE: {
            Server *s = FindServer((HWND)wParam);
            Event("terminate");
            if (s && !s->terminateSent) {
                PostMessage((HWND)wParam, WM_DDE_TERMINATE, hWnd, 0);
                s->terminateSent = TRUE;
            }
            if (s) s->ended = TRUE;
            return 0;
        }
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}

/* Runs the message loop until done() is true. */
static void Pump(BOOL (*done)(void)) {
    MSG msg;
    while (!done() && GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

static BOOL ExecuteAnswered(void) {
    return ackSeen || servers[0].ended;
}

static BOOL RequestDone(void) {
    return requestAnswered || servers[0].ended;
}

/* Handles what is already on its way (PeekMessage lets the servers run first). */
static void Drain(void) {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    WNDCLASS wc;
    std::string app = "PROGMAN", topic = "PROGMAN";
    BOOL quick = FALSE;
    std::string request;
    WORD format = CF_TEXT;
    const char *p = lpszCmdLine ? lpszCmdLine : "";

    /* Options, then the command text as it stands. */
    for (;;) {
        while (*p == ' ') p++;
        if (p[0] != '-' || !p[1] || (p[2] && p[2] != ' ')) break;
        char opt = p[1];
        p += 2;
        if (opt == 'q' || opt == 'n') {
            if (opt == 'q')
                quick = TRUE;
            else
                negativeData = TRUE;
            continue;
        }
        while (*p == ' ') p++;
        const char *v = p;
        while (*p && *p != ' ') p++;
        std::string value(v, p - v);
        if (opt == 'a')
            app = value;
        else if (opt == 't')
            topic = value;
        else if (opt == 'l')
            logFile = value;
        else if (opt == 'r')
            request = value;
        else if (opt == 'f')
            format = (WORD)atoi(value.c_str());
        else
            return 1;
    }
    std::string commands = p;

    if (!hPrevInstance) {
        wc.style = 0;
        wc.lpfnWndProc = DDECLIENTWNDPROC;
        wc.cbClsExtra = 0;
        wc.cbWndExtra = 0;
        wc.hInstance = hInstance;
        wc.hIcon = 0;
        wc.hCursor = 0;
        wc.hbrBackground = 0;
        wc.lpszMenuName = NULL;
        wc.lpszClassName = "DdeClient";
        if (!RegisterClass(&wc)) return 1;
    }
    hClientWnd =
        CreateWindow("DdeClient", "DDE Client", WS_OVERLAPPED, 0, 0, 0, 0, 0, 0, hInstance, NULL);
    if (!hClientWnd) return 1;

    ATOM aApp = app == "-" ? 0 : GlobalAddAtom(app.c_str());
    ATOM aTopic = topic == "-" ? 0 : GlobalAddAtom(topic.c_str());
    initiating = TRUE;
    SendMessage(0xFFFF, WM_DDE_INITIATE, hClientWnd, MAKELONG(aApp, aTopic));
    initiating = FALSE;
    if (aApp) GlobalDeleteAtom(aApp);
    if (aTopic) GlobalDeleteAtom(aTopic);
    Record("Servers", std::to_string(servers.size()));

    if (!commands.empty() && !servers.empty()) {
        hCommands = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, commands.size() + 1);
        LPSTR b = hCommands ? GlobalLock(hCommands) : NULL;
        if (b) {
            lstrcpy(b, commands.c_str());
            GlobalUnlock(hCommands);
            if (!PostMessage(servers[0].hWnd, WM_DDE_EXECUTE, hClientWnd, MAKELONG(0, hCommands))) {
                GlobalFree(hCommands);
                hCommands = 0;
            }
        }
        if (!quick && hCommands) Pump(ExecuteAnswered);
    }
    if (!request.empty() && !servers.empty()) {
        aRequest = GlobalAddAtom(request.c_str());
        if (!PostMessage(servers[0].hWnd, WM_DDE_REQUEST, hClientWnd, MAKELONG(format, aRequest)))
            GlobalDeleteAtom(aRequest);
        else
            Pump(RequestDone);
    }
    if (!quick) Drain();
    for (auto &s : servers)
        if (!s.terminateSent && !s.ended) {
            PostMessage(s.hWnd, WM_DDE_TERMINATE, hClientWnd, 0);
            s.terminateSent = TRUE;
        }
    Pump(AllEnded);
    /* An execute nobody acknowledged leaves its block with the server. */
    if (hCommands && !ackSeen) Record("Ack", "none");
    Record("Done", "1");
    DestroyWindow(hClientWnd);
    return 0;
}
