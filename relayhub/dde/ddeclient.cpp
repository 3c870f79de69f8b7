/* ddeclient.cpp: RELAYHUB's DDE client. Each initiation gets an invisible client window, a child
 * of the main window, whose procedure handles the servers' acknowledgements, data and
 * terminations and the expiry of a transaction's acknowledgement timer. A client window has at
 * most one transaction in progress; its timer is identified by the server window the
 * transaction went to. */
#include "ddeclient.h"

#include <windows.h>

#include "../relayhub.h"
#include "conversation.h"

#define ATOM_NAME_SIZE 8 /* names read from atoms: 7 characters and the terminator */
#define REPORT_SIZE 64
#define ACK_POSITIVE 0x8000

BOOL initiating;
WORD ackTimeout;

/* The word each pending code gives the reports; " " for none or an unknown code. */
static const char *const OpWords[] = {" ", "ADVISE ", "UNADVISE ", "POKE ", "REQUEST ", "EXECUTE "};

static LPCSTR OpWord(WORD wOp) {
    return wOp <= PENDING_EXECUTE ? OpWords[wOp] : " ";
}

static void DdeWarning(LPCSTR lpText) {
    MessageBox(Hub.hWndMain, lpText, "RelayHub", MB_OK | MB_ICONEXCLAMATION);
}

/* The name an atom stands for, or an empty name when it cannot be read. */
static void GetAtomText(ATOM aName, LPSTR lpName) {
    if (!aName || !GlobalGetAtomName(aName, lpName, ATOM_NAME_SIZE)) lpName[0] = '\0';
}

BOOL RegisterDdeClass(HANDLE hInstance) {
    WNDCLASS wc;

    wc.style = 0;
    wc.lpfnWndProc = DDEWNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = 0;
    wc.hCursor = 0;
    wc.hbrBackground = 0;
    wc.lpszMenuName = NULL;
    wc.lpszClassName = DDE_CLASS;
    return RegisterClass(&wc);
}

void DdeInit(void) {
    ackTimeout = 10000;
}

HWND DdeOpen(LPCSTR lpApplication, LPCSTR lpTopic) {
    HWND hWndClient;
    ATOM aApplication = 0, aTopic = 0;

    hWndClient = CreateWindow(DDE_CLASS, "RelayDDE", WS_CHILD, 0, 0, 0, 0, Hub.hWndMain, 0,
                              Hub.hInstance, NULL);
    if (!hWndClient) return 0;

    if (lpApplication && *lpApplication) aApplication = GlobalAddAtom(lpApplication);
    if (lpTopic && *lpTopic) aTopic = GlobalAddAtom(lpTopic);

    /* Every server answers inside this send; DdeOnAck records each answer. */
    initiating = 1;
    SendMessage(0xFFFF, WM_DDE_INITIATE, hWndClient, MAKELONG(aApplication, aTopic));
    initiating = 0;

    if (aApplication) GlobalDeleteAtom(aApplication);
    if (aTopic) GlobalDeleteAtom(aTopic);
    return hWndClient;
}

BOOL DdeCheckPending(HWND hWndClient) {
    if (ConvGetPendingOp(hWndClient) != PENDING_NONE) {
        DdeWarning("Previous DDE operation must be acknowledged first");
        return TRUE;
    }
    return FALSE;
}

void DdeExecute(HWND hWndClient, HWND hWndServer, LPCSTR lpCommand) {
    HANDLE hCommand;
    LPSTR lpBlock;

    if (DdeCheckPending(hWndClient)) return;

    hCommand = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, (DWORD)lstrlen(lpCommand) + 1);
    if (!hCommand) return;
    lpBlock = GlobalLock(hCommand);
    if (!lpBlock) {
        GlobalFree(hCommand);
        return;
    }
    lstrcpy(lpBlock, lpCommand);
    GlobalUnlock(hCommand);

    ConvSetPendingOp(hWndClient, PENDING_EXECUTE);
    SetTimer(hWndClient, hWndServer, ackTimeout, NULL);
    /* Posted, the block is the server's to read until its acknowledgement hands it back. */
    if (!PostMessage(hWndServer, WM_DDE_EXECUTE, hWndClient, MAKELONG(0, hCommand)))
        GlobalFree(hCommand);
}

/* A request or an unadvise: a transaction that names its item by an atom. */
static void PostItemTransaction(HWND hWndClient, HWND hWndServer, LPCSTR lpItem, WORD wOp,
                                UINT wMsg, WORD wFormat) {
    ATOM aItem;

    if (DdeCheckPending(hWndClient)) return;

    aItem = GlobalAddAtom(lpItem);
    ConvSetPendingOp(hWndClient, wOp);
    SetTimer(hWndClient, hWndServer, ackTimeout, NULL);
    if (!PostMessage(hWndServer, wMsg, hWndClient, MAKELONG(wFormat, aItem)) && aItem)
        GlobalDeleteAtom(aItem);
}

void DdeRequest(HWND hWndClient, HWND hWndServer, LPCSTR lpItem) {
    PostItemTransaction(hWndClient, hWndServer, lpItem, PENDING_REQUEST, WM_DDE_REQUEST, CF_TEXT);
}

void DdeUnadvise(HWND hWndClient, HWND hWndServer, LPCSTR lpItem) {
    PostItemTransaction(hWndClient, hWndServer, lpItem, PENDING_UNADVISE, WM_DDE_UNADVISE, 0);
}

void DdeTerminate(HWND hWndClient, HWND hWndServer) {
    ConvMarkTerminating(hWndClient, hWndServer);
    PostMessage(hWndServer, WM_DDE_TERMINATE, hWndClient, 0L);
}

void DdeTerminateAll(void) {
    HWND hWndClients[MAX_CONVERSATIONS];
    HWND hWndServers[MAX_CONVERSATIONS];
    int nPairs, i;
    DWORD dwDeadline;
    MSG msg;

    /* Each record once, by its own pair: several servers may share one client window, and a
     * walk by client window would keep coming back to its first record. The pairs are taken
     * first because the table may change under the calls below, which can run nested sends. */
    nPairs = conversationCount;
    for (i = 0; i < nPairs; i++) {
        hWndClients[i] = ConversationTable[i].clientWindow;
        hWndServers[i] = ConversationTable[i].serverWindow;
    }
    for (i = 0; i < nPairs; i++)
        if (IsWindow(hWndServers[i])) DdeTerminate(hWndClients[i], hWndServers[i]);

    /* The servers' replies, for at most the acknowledgement time-out. The peek yields, so the
     * servers run while our queue is empty. */
    dwDeadline = GetTickCount() + ackTimeout;
    for (;;) {
        if (!PeekMessage(&msg, 0, WM_DDE_INITIATE, WM_DDE_EXECUTE, PM_REMOVE)) break;
        DispatchMessage(&msg);
        if (msg.message == WM_DDE_TERMINATE && !ConvAny()) break;
        if (GetTickCount() > dwDeadline) break;
    }
}

void DdeOnAck(HWND hWndClient, HWND hWndSender, WORD wLow, WORD wHigh, BOOL bTimeOut) {
    WORD wOp;
    char szApplication[ATOM_NAME_SIZE];
    char szTopic[ATOM_NAME_SIZE];
    char szItem[ATOM_NAME_SIZE];
    char szReport[REPORT_SIZE];

    wOp = ConvGetPendingOp(hWndClient);
    ConvSetPendingOp(hWndClient, PENDING_NONE);
    KillTimer(hWndClient, hWndSender);

    if (initiating) {
        GetAtomText(wLow, szApplication);
        GetAtomText(wHigh, szTopic);
        if (!ConvAdd(hWndClient, hWndSender, szApplication, szTopic))
            DdeWarning("Maximum conversation count exceeded");
        /* The names are only read: the server deletes its atoms when this send returns. */
        return;
    }

    if (wOp == PENDING_ADVISE && (wLow & ACK_POSITIVE)) {
        GetAtomText(wHigh, szItem);
        ConvAddItem(hWndClient, szItem);
        DdeRequest(hWndClient, hWndSender, szItem);
        InvalidateRect(Hub.hWndMain, NULL, TRUE);
    }
    if (wOp == PENDING_UNADVISE && (wLow & ACK_POSITIVE)) {
        GetAtomText(wHigh, szItem);
        ConvRemoveItem(hWndClient, szItem);
        InvalidateRect(Hub.hWndMain, NULL, TRUE);
    }
    if (!(wLow & ACK_POSITIVE)) {
        lstrcpy(szReport, "DDE ");
        lstrcat(szReport, OpWord(wOp));
        lstrcat(szReport, bTimeOut ? "acknowledge time out" : "operation failed");
        DdeWarning(szReport);
    }

    /* What the acknowledgement hands back; a time-out hands back nothing. */
    if (wOp >= PENDING_ADVISE && wOp <= PENDING_REQUEST) {
        if (wHigh) GlobalDeleteAtom(wHigh);
    } else if (wOp == PENDING_EXECUTE) {
        if (wHigh) GlobalFree(wHigh);
    }
}

void DdeOnData(HWND hWndClient, HWND hWndServer, HANDLE hData, ATOM aItem) {
    DDEDATA *lpData;
    char szItem[ATOM_NAME_SIZE];
    BOOL bStored, bRelease;

    /* We have begun to end this conversation, or hold no record of it. */
    if (ConvIsTerminating(hWndClient, hWndServer)) {
        GlobalFree(hData);
        if (aItem) GlobalDeleteAtom(aItem);
        return;
    }

    if (ConvGetPendingOp(hWndClient) == PENDING_REQUEST) {
        ConvSetPendingOp(hWndClient, PENDING_NONE);
        KillTimer(hWndClient, hWndServer);
    }

    lpData = (DDEDATA *)GlobalLock(hData);
    if (!lpData) {
        PostMessage(hWndServer, WM_DDE_ACK, hWndClient, MAKELONG(0, aItem));
        return;
    }
    if (lpData->cfFormat != CF_TEXT) {
        /* Refused once; its bytes are not text, so they are neither stored nor acknowledged a
         * second time. It is only given back as its fRelease asks. */
        PostMessage(hWndServer, WM_DDE_ACK, hWndClient, MAKELONG(0, aItem));
        bRelease = lpData->fRelease;
        GlobalUnlock(hData);
        if (bRelease) GlobalFree(hData);
        return;
    }

    GetAtomText(aItem, szItem);
    bStored = ConvSetItemValue(hWndClient, szItem, (LPCSTR)lpData->Value);
    if (lpData->fAckReq)
        PostMessage(hWndServer, WM_DDE_ACK, hWndClient,
                    MAKELONG(bStored ? ACK_POSITIVE : 0, aItem));
    else if (aItem)
        /* No acknowledgement carries the atom back to the server: it ends here. */
        GlobalDeleteAtom(aItem);

    bRelease = lpData->fRelease;
    GlobalUnlock(hData);
    if (bRelease) GlobalFree(hData);
}

void DdeOnTerminate(HWND hWndClient, HWND hWndSender) {
    /* Not terminating means the record is there and the server is the one ending it. */
    if (!ConvIsTerminating(hWndClient, hWndSender))
        PostMessage(hWndSender, WM_DDE_TERMINATE, hWndClient, 0L);
    ConvRemove(hWndClient, hWndSender);
    if (!ConvClientExists(hWndClient)) DestroyWindow(hWndClient);
    InvalidateRect(Hub.hWndMain, NULL, TRUE);
}

LONG FAR PASCAL DDEWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_TIMER:
            DdeOnAck(hWnd, (HWND)wParam, 0, 0, TRUE);
            return 0;

        case WM_DDE_ACK:
            DdeOnAck(hWnd, (HWND)wParam, LOWORD(lParam), HIWORD(lParam), FALSE);
            return 0;

        case WM_DDE_DATA:
            DdeOnData(hWnd, (HWND)wParam, LOWORD(lParam), HIWORD(lParam));
            return 0;

        case WM_DDE_TERMINATE:
            DdeOnTerminate(hWnd, (HWND)wParam);
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}
