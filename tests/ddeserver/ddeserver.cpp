/* ddeserver.cpp: a DDE server for tests, whose behaviour its command line chooses, for the cases
 * a well-behaved Program Manager never produces.
 *
 *   ddeserver [--app NAME] [--topic NAME] [--execute ack|nack|never]
 *             [--terminate-after-init] [--terminate-after-execute]
 *             [--send-data ITEM,FORMAT,FLAGS,TEXT]... [--data-after init|execute]
 *             [--copies N] [--init-atoms delete|keep] [--unacked-atoms keep|delete]
 *             [--log FILE]
 *
 *   --app, --topic    the names it answers for (default PROGMAN and PROGMAN, any length, compared
 *                     case-insensitively; an initiation's atom 0 means any). It answers with new
 *                     atoms of these names, as given.
 *   --execute         how it acknowledges WM_DDE_EXECUTE: ack posts status 0x8000, nack 0 (both
 *                     hand the command block back in the high word: the client frees it); never
 *                     keeps the block and frees it when the conversation ends. Default ack.
 *   --terminate-after-init      posts WM_DDE_TERMINATE to the client right after acknowledging
 *                     the initiation (and sending the data, when that comes after the initiation).
 *   --terminate-after-execute   posts WM_DDE_TERMINATE right after handling an execute.
 *   --send-data ITEM,FORMAT,FLAGS,TEXT   posts WM_DDE_DATA with a new GMEM_DDESHARE DDEDATA block:
 *                     FORMAT a number (1 is CF_TEXT), FLAGS any of 'a' (fAckReq) and 'r'
 *                     (fRelease) or '-' for none, TEXT the value with its NUL (it may hold commas;
 *                     put the whole word in double quotes for blanks); the item is a new atom.
 *                     May be given more than once: the blocks go out in order.
 *   --data-after      when the data goes: right after the initiation's acknowledgement (init,
 *                     the default) or after each execute's acknowledgement (execute).
 *   --copies N        N conversation windows (1 to 16) answer each initiation, each with its own
 *                     acknowledgement: one process makes N servers.
 *   --init-atoms      whether it deletes the atoms of its initiation acknowledgement once the
 *                     send returns (delete, the default, for a client that only reads them), or
 *                     leaves them to the client (keep).
 *   --unacked-atoms   the item atom of data that no acknowledgement handed back belongs to the
 *                     receiver (keep, the default); with delete it deletes them itself at its end.
 *   --log FILE        the profile file of the Windows directory it records into (DDESERVE.INI).
 *
 * Its main window, titled "DDE Server " and the application name, receives the initiations; the
 * conversation windows are hidden children of it. Closing the main window ends the program.
 *
 * What happens goes into the log file, section [log]: Count=N and keys 1 to N, one per event:
 *     initiate APP TOPIC answered N   (names as received, "" for atom 0)
 *     execute TEXT                    (the command text received)
 *     terminate                       (a WM_DDE_TERMINATE received)
 *     data-ack ITEM positive|negative (an acknowledgement of its data; ITEM "?" if unknown)
 *     request|advise|unadvise|poke ITEM (refused with a negative acknowledgement)
 *     error TEXT                      (a bad command line; the program then ends with 1)
 *
 * Ownership. A data block whose fRelease is set is the receiver's once posted, whatever it
 * answers. A block without fRelease is freed here: when its acknowledgement comes, or at the
 * program's end if no acknowledgement came and the block still exists (a receiver that discards
 * data of a conversation it is ending frees it). An acknowledged item atom is deleted here. */
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <list>
#include <string>
#include <vector>

#define NAME_SIZE 256
#define MAX_COPIES 16

struct DataSpec {
    std::string item;
    int format;
    BOOL ackReq, release;
    std::string text;
};

struct SentData {
    HWND hServer;
    HANDLE hData;
    ATOM aItem;
    BOOL release;
    BOOL acked;
};

struct Conversation {
    HWND hServer, hClient;
    BOOL terminating;
    std::vector<HANDLE> keptCommands; /* executes never acknowledged */
};

static HANDLE hInst;
static HWND hMainWnd;
static char szMainClass[] = "DdeServer";
static char szConvClass[] = "DdeServerConv";

static std::string appName = "PROGMAN", topicName = "PROGMAN", logFile = "DDESERVE.INI";
static std::string executeMode = "ack";
static BOOL terminateAfterInit, terminateAfterExecute, dataAfterExecute;
static BOOL keepInitAtoms, deleteUnackedAtoms;
static int copies = 1;
static std::vector<DataSpec> dataSpecs;
/* Lists, so that a record stays where it is while a nested sent message (an initiation arriving
 * during any call to the session) adds another. */
static std::list<Conversation> conversations;
static std::list<SentData> sentData;

static void Log(const std::string &text) {
    char buf[32];
    int n;
    GetPrivateProfileString("log", "Count", "0", buf, sizeof buf, logFile.c_str());
    n = atoi(buf) + 1;
    WritePrivateProfileString("log", std::to_string(n).c_str(), text.c_str(), logFile.c_str());
    WritePrivateProfileString("log", "Count", std::to_string(n).c_str(), logFile.c_str());
}

static std::string AtomName(ATOM a) {
    char name[NAME_SIZE];
    if (!a || !GlobalGetAtomName(a, name, sizeof name)) return "";
    return name;
}

static Conversation *FindConversation(HWND hServer) {
    for (auto &c : conversations)
        if (c.hServer == hServer) return &c;
    return NULL;
}

/* ---- The command line ---- */

static std::vector<std::string> SplitWords(const char *p) {
    std::vector<std::string> words;
    while (p && *p) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p) break;
        std::string w;
        BOOL quoted = FALSE;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '"')
                quoted = !quoted;
            else
                w += *p;
            p++;
        }
        words.push_back(w);
    }
    return words;
}

static BOOL ParseData(const std::string &v, DataSpec *d, std::string *why) {
    size_t c1 = v.find(','), c2 = c1 == std::string::npos ? c1 : v.find(',', c1 + 1);
    size_t c3 = c2 == std::string::npos ? c2 : v.find(',', c2 + 1);
    if (c3 == std::string::npos) {
        *why = "--send-data '" + v + "' is not ITEM,FORMAT,FLAGS,TEXT";
        return FALSE;
    }
    d->item = v.substr(0, c1);
    std::string format = v.substr(c1 + 1, c2 - c1 - 1), flags = v.substr(c2 + 1, c3 - c2 - 1);
    d->text = v.substr(c3 + 1);
    char *end;
    long f = strtol(format.c_str(), &end, 0);
    if (d->item.empty() || format.empty() || *end || f < 0 || f > 0xFFFF) {
        *why = "--send-data '" + v + "': the item is empty or the format is not a number";
        return FALSE;
    }
    d->format = (int)f;
    d->ackReq = d->release = FALSE;
    for (char ch : flags) {
        if (ch == 'a')
            d->ackReq = TRUE;
        else if (ch == 'r')
            d->release = TRUE;
        else if (ch != '-') {
            *why = "--send-data '" + v + "': flag '" + std::string(1, ch) +
                   "' is not a (fAckReq), r (fRelease) or -";
            return FALSE;
        }
    }
    return TRUE;
}

static BOOL ParseCommandLine(const char *cmdLine, std::string *why) {
    std::vector<std::string> w = SplitWords(cmdLine);
    for (size_t i = 0; i < w.size(); i++) {
        const std::string &o = w[i];
        BOOL hasValue = i + 1 < w.size();
        std::string v = hasValue ? w[i + 1] : "";
        if (o == "--terminate-after-init") {
            terminateAfterInit = TRUE;
            continue;
        }
        if (o == "--terminate-after-execute") {
            terminateAfterExecute = TRUE;
            continue;
        }
        if (o != "--app" && o != "--topic" && o != "--execute" && o != "--send-data" &&
            o != "--data-after" && o != "--copies" && o != "--init-atoms" &&
            o != "--unacked-atoms" && o != "--log") {
            *why = "unknown option '" + o + "'";
            return FALSE;
        }
        if (!hasValue) {
            *why = "option " + o + " needs a value";
            return FALSE;
        }
        i++;
        if (o == "--app") {
            appName = v;
        } else if (o == "--topic") {
            topicName = v;
        } else if (o == "--log") {
            logFile = v;
        } else if (o == "--execute") {
            if (v != "ack" && v != "nack" && v != "never") {
                *why = "--execute '" + v + "' is not ack, nack or never";
                return FALSE;
            }
            executeMode = v;
        } else if (o == "--data-after") {
            if (v != "init" && v != "execute") {
                *why = "--data-after '" + v + "' is not init or execute";
                return FALSE;
            }
            dataAfterExecute = v == "execute";
        } else if (o == "--init-atoms") {
            if (v != "delete" && v != "keep") {
                *why = "--init-atoms '" + v + "' is not delete or keep";
                return FALSE;
            }
            keepInitAtoms = v == "keep";
        } else if (o == "--unacked-atoms") {
            if (v != "delete" && v != "keep") {
                *why = "--unacked-atoms '" + v + "' is not keep or delete";
                return FALSE;
            }
            deleteUnackedAtoms = v == "delete";
        } else if (o == "--copies") {
            char *end;
            long n = strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || n < 1 || n > MAX_COPIES) {
                *why =
                    "--copies '" + v + "' is not a number from 1 to " + std::to_string(MAX_COPIES);
                return FALSE;
            }
            copies = (int)n;
        } else {
            DataSpec d;
            if (!ParseData(v, &d, why)) return FALSE;
            dataSpecs.push_back(d);
        }
    }
    if (appName.empty() || topicName.empty()) {
        *why = "the application and topic names must not be empty";
        return FALSE;
    }
    return TRUE;
}

/* ---- The conversations ---- */

static void SendAllData(HWND hServer, HWND hClient) {
    for (auto &d : dataSpecs) {
        HANDLE h = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, 4 + d.text.size() + 1);
        if (!h) continue;
        DDEDATA *p = (DDEDATA *)GlobalLock(h);
        if (!p) {
            GlobalFree(h);
            continue;
        }
        p->fAckReq = d.ackReq;
        p->fRelease = d.release;
        p->cfFormat = (int16_t)d.format;
        memcpy((char *)p + 4, d.text.c_str(), d.text.size() + 1); /* the value */
        GlobalUnlock(h);
        ATOM a = GlobalAddAtom(d.item.c_str());
        if (!PostMessage(hClient, WM_DDE_DATA, hServer, MAKELONG(h, a))) {
            GlobalFree(h);
            if (a) GlobalDeleteAtom(a);
            continue;
        }
        sentData.push_back({hServer, h, a, d.release, FALSE});
    }
}

static void Terminate(Conversation *c) {
    if (c->terminating) return;
    c->terminating = TRUE;
    PostMessage(c->hClient, WM_DDE_TERMINATE, c->hServer, 0);
}

static void OnInitiate(HWND hClient, ATOM aApp, ATOM aTopic) {
    std::string app = AtomName(aApp), topic = AtomName(aTopic);
    if (!hClient || (aApp && lstrcmpi(app.c_str(), appName.c_str()) != 0) ||
        (aTopic && lstrcmpi(topic.c_str(), topicName.c_str()) != 0))
        return;
    std::vector<HWND> servers;
    for (int i = 0; i < copies; i++) {
        HWND h = CreateWindow(szConvClass, "DdeServerConv", WS_CHILD, 0, 0, 0, 0, hMainWnd, 0,
                              hInst, NULL);
        if (!h) break;
        conversations.push_back({h, hClient, FALSE, {}});
        servers.push_back(h);
        ATOM a = GlobalAddAtom(appName.c_str()), t = GlobalAddAtom(topicName.c_str());
        SendMessage(hClient, WM_DDE_ACK, h, MAKELONG(a, t));
        if (!keepInitAtoms) {
            if (a) GlobalDeleteAtom(a);
            if (t) GlobalDeleteAtom(t);
        }
    }
    Log("initiate " + app + " " + topic + " answered " + std::to_string(servers.size()));
    for (HWND h : servers) {
        Conversation *c = FindConversation(h);
        if (!c) continue;
        if (!dataAfterExecute) SendAllData(h, hClient);
        if (terminateAfterInit) Terminate(c);
    }
}

static void OnExecute(Conversation *c, HANDLE hCommands) {
    DWORD size = hCommands ? GlobalSize(hCommands) : 0;
    LPSTR p = size ? GlobalLock(hCommands) : NULL;
    std::string text = p ? std::string(p, strnlen(p, size)) : "";
    if (p) GlobalUnlock(hCommands);
    Log("execute " + text);
    if (c->terminating) {
        /* Nothing more goes to a conversation that is ending: the block stays here. */
        if (size) GlobalFree(hCommands);
        return;
    }
    if (executeMode == "never") {
        if (size) c->keptCommands.push_back(hCommands);
    } else {
        WORD status = executeMode == "ack" ? 0x8000 : 0;
        if (!PostMessage(c->hClient, WM_DDE_ACK, c->hServer, MAKELONG(status, hCommands)) && size)
            GlobalFree(hCommands);
    }
    if (dataAfterExecute) SendAllData(c->hServer, c->hClient);
    if (terminateAfterExecute) Terminate(c);
}

static void OnAck(HWND hServer, WORD status, ATOM aItem) {
    for (auto &s : sentData) {
        if (s.acked || s.hServer != hServer || s.aItem != aItem) continue;
        s.acked = TRUE;
        Log("data-ack " + AtomName(aItem) + ((status & 0x8000) ? " positive" : " negative"));
        if (aItem) GlobalDeleteAtom(aItem);
        if (!s.release) GlobalFree(s.hData);
        return;
    }
    Log("data-ack ? " + std::string((status & 0x8000) ? "positive" : "negative"));
}

static void EndConversation(HWND hServer) {
    for (auto it = conversations.begin(); it != conversations.end(); ++it) {
        if (it->hServer != hServer) continue;
        for (HANDLE h : it->keptCommands) GlobalFree(h);
        conversations.erase(it);
        break;
    }
    DestroyWindow(hServer);
}

LONG FAR PASCAL DDESERVERCONVPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    Conversation *c = FindConversation(hWnd);
    const char *refused = NULL;
    switch (wMsg) {
        case WM_DDE_EXECUTE:
            if (c) OnExecute(c, HIWORD(lParam));
            return 0;
        case WM_DDE_ACK:
            OnAck(hWnd, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_DDE_TERMINATE:
            Log("terminate");
            if (c && !c->terminating) PostMessage((HWND)wParam, WM_DDE_TERMINATE, hWnd, 0);
            EndConversation(hWnd);
            return 0;
        case WM_DDE_REQUEST:
            refused = "request";
            break;
        case WM_DDE_ADVISE:
            refused = "advise";
            break;
        case WM_DDE_UNADVISE:
            refused = "unadvise";
            break;
        case WM_DDE_POKE:
            refused = "poke";
            break;
    }
    if (refused) {
        ATOM a = HIWORD(lParam);
        Log(std::string(refused) + " " + AtomName(a));
        if (!PostMessage((HWND)wParam, WM_DDE_ACK, hWnd, MAKELONG(0, a)) && a) GlobalDeleteAtom(a);
        return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}

/* At the end: blocks without fRelease that nobody acknowledged and that still exist are ours. */
static void FreeLeftovers(void) {
    for (auto &c : conversations) {
        for (HANDLE h : c.keptCommands) GlobalFree(h);
        c.keptCommands.clear();
        if (!c.terminating && IsWindow(c.hClient))
            PostMessage(c.hClient, WM_DDE_TERMINATE, c.hServer, 0);
    }
    for (auto &s : sentData) {
        if (s.acked) continue;
        if (!s.release && GlobalSize(s.hData)) GlobalFree(s.hData);
        if (deleteUnackedAtoms && s.aItem) GlobalDeleteAtom(s.aItem);
    }
    sentData.clear();
}

LONG FAR PASCAL DDESERVERWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_DDE_INITIATE:
            OnInitiate((HWND)wParam, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_DESTROY:
            FreeLeftovers();
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}

static BOOL Register(const char *name, WNDPROC proc) {
    WNDCLASS wc;
    wc.style = 0;
    wc.lpfnWndProc = proc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInst;
    wc.hIcon = 0;
    wc.hCursor = 0;
    wc.hbrBackground = 0;
    wc.lpszMenuName = NULL;
    wc.lpszClassName = name;
    return RegisterClass(&wc);
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    MSG msg;
    std::string why;

    hInst = hInstance;
    if (!ParseCommandLine(lpszCmdLine, &why)) {
        Log("error " + why);
        return 1;
    }
    if (!hPrevInstance &&
        (!Register(szMainClass, DDESERVERWNDPROC) || !Register(szConvClass, DDESERVERCONVPROC)))
        return 1;
    std::string title = "DDE Server " + appName;
    hMainWnd = CreateWindow(szMainClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, 320, 120, 0, 0, hInstance, NULL);
    if (!hMainWnd) return 1;
    ShowWindow(hMainWnd, SW_SHOWNOACTIVATE);

    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
