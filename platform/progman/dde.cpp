/* dde.cpp: Program Manager as a DDE server of application and topic "PROGMAN".
 *
 * The main window answers a WM_DDE_INITIATE whose application and topic are each 0 or "PROGMAN"
 * (in any case): it makes a hidden conversation window, a child of the main window so that later
 * broadcasts do not reach it, and sends the client WM_DDE_ACK from that window with atoms of its
 * own. The client reads the names while the send is under way; the atoms are deleted when it
 * returns, so none is left behind.
 *
 * A conversation window takes WM_DDE_EXECUTE (carries out the command text and posts WM_DDE_ACK
 * with 0x8000 when every command worked, 0 otherwise, handing the command block back in the high
 * word), WM_DDE_REQUEST (answers a request in CF_TEXT for the list of groups or a group's
 * contents with WM_DDE_DATA, a response block the client releases, under the request's own item
 * atom) and WM_DDE_TERMINATE (answers it and goes). A request for another item or format, and
 * advises, unadvises and pokes, are refused with a negative acknowledgement that hands their item
 * atom back. */
#include <string.h>

#include <list>

#include "progman.h"

#define APP_NAME "PROGMAN"
#define NAME_SIZE 128

struct Conversation {
    HWND hServer;
    HWND hClient;
    BOOL terminating; /* we posted WM_DDE_TERMINATE and wait for the answer */
};

static char szDdeClass[] = "PMDde";
/* A list, so that a record stays where it is while a nested initiation adds another. */
static std::list<Conversation> conversations;

static Conversation *FindConversation(HWND hServer) {
    for (auto &c : conversations)
        if (c.hServer == hServer) return &c;
    return NULL;
}

static void RemoveConversation(HWND hServer) {
    conversations.remove_if([hServer](const Conversation &c) { return c.hServer == hServer; });
}

BOOL RegisterDdeClass(void) {
    WNDCLASS wc;
    wc.style = 0;
    wc.lpfnWndProc = PMDDEWNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInst;
    wc.hIcon = 0;
    wc.hCursor = 0;
    wc.hbrBackground = 0;
    wc.lpszMenuName = NULL;
    wc.lpszClassName = szDdeClass;
    return RegisterClass(&wc);
}

/* An atom of an initiation names us when it is 0 (any) or reads "PROGMAN". */
static BOOL NamesUs(ATOM a) {
    char name[NAME_SIZE];
    if (!a) return TRUE;
    if (!GlobalGetAtomName(a, name, sizeof name)) return FALSE;
    return lstrcmpi(name, APP_NAME) == 0;
}

void DdeOnInitiate(HWND hClient, ATOM aApp, ATOM aTopic) {
    HWND hServer;
    ATOM aMyApp, aMyTopic;

    if (!hClient || !NamesUs(aApp) || !NamesUs(aTopic)) return;
    hServer = CreateWindow(szDdeClass, "PMDde", WS_CHILD, 0, 0, 0, 0, hMainWnd, 0, hInst, NULL);
    if (!hServer) return;
    conversations.push_back({hServer, hClient, FALSE});

    aMyApp = GlobalAddAtom(APP_NAME);
    aMyTopic = GlobalAddAtom(APP_NAME);
    SendMessage(hClient, WM_DDE_ACK, hServer, MAKELONG(aMyApp, aMyTopic));
    if (aMyApp) GlobalDeleteAtom(aMyApp);
    if (aMyTopic) GlobalDeleteAtom(aMyTopic);
}

static void OnExecute(HWND hServer, HWND hClient, HANDLE hCommands) {
    WORD status = 0;
    BOOL exitAfter = FALSE;
    DWORD size = hCommands ? GlobalSize(hCommands) : 0;
    LPSTR p = size ? GlobalLock(hCommands) : NULL;

    if (p) {
        std::string text(p, strnlen(p, size));
        GlobalUnlock(hCommands);
        if (ExecuteCommands(text, &exitAfter)) status = 0x8000;
    } else {
        SetStatus("DDE execute: the command block " + std::to_string(hCommands) +
                  " cannot be read");
    }
    /* The block goes back to the client, which frees it; if the client is gone, it is ours. */
    if (!PostMessage(hClient, WM_DDE_ACK, hServer, MAKELONG(status, hCommands)) && size)
        GlobalFree(hCommands);
    if (exitAfter) PostMessage(hMainWnd, WM_CLOSE, 0, 0);
}

/* What Program Manager does not serve: a negative acknowledgement with the item atom. */
static void Refuse(HWND hServer, HWND hClient, ATOM aItem) {
    if (!PostMessage(hClient, WM_DDE_ACK, hServer, MAKELONG(0, aItem)) && aItem)
        GlobalDeleteAtom(aItem);
}

/* A request: the data, in a block that goes to the client with the post, or a refusal. */
static void OnRequest(HWND hServer, HWND hClient, WORD cfFormat, ATOM aItem) {
    char item[NAME_SIZE];
    std::string text;
    if (cfFormat != CF_TEXT || !aItem || !GlobalGetAtomName(aItem, item, sizeof item) ||
        !RequestText(item, &text)) {
        Refuse(hServer, hClient, aItem);
        return;
    }
    HANDLE hData = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(DDEDATA) + text.size() + 1);
    DDEDATA FAR *p = hData ? (DDEDATA FAR *)GlobalLock(hData) : NULL;
    if (!p) {
        if (hData) GlobalFree(hData);
        SetStatus("DDE request: no memory for the answer to '" + std::string(item) + "'");
        Refuse(hServer, hClient, aItem);
        return;
    }
    p->fResponse = 1;
    p->fRelease = 1;
    p->fAckReq = 0;
    p->cfFormat = CF_TEXT;
    memcpy(p->Value, text.c_str(), text.size() + 1);
    GlobalUnlock(hData);
    if (!PostMessage(hClient, WM_DDE_DATA, hServer, MAKELONG(hData, aItem))) {
        GlobalFree(hData);
        GlobalDeleteAtom(aItem);
    }
}

LONG FAR PASCAL PMDDEWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    Conversation *c;

    switch (wMsg) {
        case WM_DDE_EXECUTE:
            OnExecute(hWnd, (HWND)wParam, HIWORD(lParam));
            return 0;
        case WM_DDE_REQUEST:
            OnRequest(hWnd, (HWND)wParam, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_DDE_ADVISE:
        case WM_DDE_UNADVISE:
        case WM_DDE_POKE:
            Refuse(hWnd, (HWND)wParam, HIWORD(lParam));
            return 0;
        case WM_DDE_TERMINATE:
            c = FindConversation(hWnd);
            if (c && !c->terminating) PostMessage((HWND)wParam, WM_DDE_TERMINATE, hWnd, 0);
            RemoveConversation(hWnd);
            DestroyWindow(hWnd);
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}

/* At the end: every open conversation is told; the windows go with the main window. */
void DdeTerminateAll(void) {
    for (auto &c : conversations) {
        if (!c.terminating && IsWindow(c.hClient))
            PostMessage(c.hClient, WM_DDE_TERMINATE, c.hServer, 0);
        c.terminating = TRUE;
    }
    conversations.clear();
}
