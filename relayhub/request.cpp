/* request.cpp: the clipboard viewer's work. On each clipboard change it looks for a launch
 * request, starts it (or schedules the program's end), writes the reply beside it and passes the
 * change on down the viewer chain. */
#include <windows.h>

#include "launch.h"
#include "relayhub.h"

HWND hWndNextViewer;
HANDLE hReplyBlock;

static void OutOfMemory(void) {
    MessageBox(GetFocus(), "Out of Memory", NULL, MB_OK | MB_SYSTEMMODAL | MB_ICONHAND);
}

/* What CopyRequest finds. */
#define REQUEST_COPIED 0
#define REQUEST_NO_MEMORY 1 /* the block cannot be locked */
#define REQUEST_TOO_LONG 2  /* more than 255 characters: it is not started at all */

/* Copies the request text out of the clipboard block into szRequest. */
static int CopyRequest(HANDLE hData, LPSTR szRequest) {
    LPSTR lpData;
    DWORD dwSize;
    DWORD n;

    /* DOS clients send the characters without a terminator, and any program may put data of
     * this format on the clipboard: the block's size ends the text as a zero byte does. A
     * longer text than the copy holds would start a command that nobody typed, cut short. */
    dwSize = GlobalSize(hData);
    lpData = GlobalLock(hData);
    if (!lpData) return REQUEST_NO_MEMORY;
    for (n = 0; n < dwSize && n < LAUNCH_REQUEST_SIZE - 1 && lpData[n]; n++)
        szRequest[n] = lpData[n];
    szRequest[n] = '\0';
    if (n == LAUNCH_REQUEST_SIZE - 1 && n < dwSize && lpData[n]) {
        GlobalUnlock(hData);
        return REQUEST_TOO_LONG;
    }
    /* Should we end before the reply is written, the client learns that its program may have
     * started. */
    LaunchRequestSetTaken(lpData, dwSize, TRUE);
    GlobalUnlock(hData);
    return REQUEST_COPIED;
}

/* No reply is written, and nothing started that the user was not told of: the request on the
 * open clipboard is no longer marked taken, so that its client tells of no reply, as for a
 * request that nobody served. */
static void UntakeRequest(void) {
    HANDLE hData;
    LPSTR lpData;

    hData = GetClipboardData(CF_LAUNCH_REQUEST);
    lpData = hData ? GlobalLock(hData) : NULL;
    if (!lpData) return;
    LaunchRequestSetTaken(lpData, GlobalSize(hData), FALSE);
    GlobalUnlock(hData);
}

/* Starts the request, or schedules the program's end for the quit request. Gives the launch
 * result. */
static WORD LaunchRequest(LPSTR szRequest) {
    if (lstrcmp(szRequest, LAUNCH_QUIT_TEXT) == 0 ||
        lstrcmp(szRequest, LAUNCH_QUIT_TEXT_LOWER) == 0) {
        PostMessage(Hub.hWndMain, WM_DESTROY, 0, 0L);
        return LAUNCH_RESULT_QUIT;
    }
    return WinExec(szRequest, SW_SHOWNORMAL);
}

/* Puts the reply for the launch result on the clipboard, which is open, and closes it. */
static void WriteReply(WORD wResult) {
    HANDLE hBlock;
    LPSTR lpReply;
    const char *lpszRow;

    hBlock = GlobalAlloc(GMEM_MOVEABLE, LAUNCH_REPLY_SIZE);
    lpReply = hBlock ? GlobalLock(hBlock) : NULL;
    if (!lpReply) {
        OutOfMemory();
        if (hBlock) GlobalFree(hBlock);
        UntakeRequest();
        CloseClipboard();
        return;
    }

    switch (LaunchReplyChoice(wResult, &lpszRow)) {
        case LAUNCH_REPLY_REPORT:
            lstrcpy(lpReply, LAUNCH_REPLY_PREFIX);
            lstrcat(lpReply, lpszRow);
            break;
        case LAUNCH_REPLY_IS_OK:
            lstrcpy(lpReply, LAUNCH_REPLY_OK);
            break;
        default:
            GlobalUnlock(hBlock);
            GlobalFree(hBlock);
            hReplyBlock = 0;
            UntakeRequest();
            CloseClipboard();
            return;
    }
    GlobalUnlock(hBlock);

    if (SetClipboardData(CF_LAUNCH_REPLY, hBlock)) {
        hReplyBlock = hBlock;
    } else {
        /* Not taken by the clipboard: still ours to release. */
        GlobalFree(hBlock);
    }
    CloseClipboard();
}

static void ServeRequest(void) {
    char szRequest[LAUNCH_REQUEST_SIZE];
    HANDLE hData;
    WORD wResult;

    if (!OpenClipboard(Hub.hWndMain)) return;

    /* A request with a reply beside it has been served: this change is the reply's own, or
     * another viewer's. Only a request alone waits for us. */
    hData = GetClipboardData(CF_LAUNCH_REQUEST);
    if (!hData || GetClipboardData(CF_LAUNCH_REPLY)) {
        CloseClipboard();
        return;
    }
    switch (CopyRequest(hData, szRequest)) {
        case REQUEST_NO_MEMORY:
            OutOfMemory();
            CloseClipboard();
            return;
        case REQUEST_TOO_LONG:
            /* Not started, and no reply: as for a failed start that has no row. */
            CloseClipboard();
            return;
    }
    /* The clipboard is not held open while the command starts. */
    CloseClipboard();

    wResult = LaunchRequest(szRequest);

    /* Someone else got the clipboard in between: there is nowhere to put a reply. */
    if (!OpenClipboard(Hub.hWndMain)) return;
    WriteReply(wResult);
}

LONG HandleDrawClipboard(HWND hWnd, WPARAM wParam, LPARAM lParam) {
    /* The notification that joining the chain brings shows what was there before we came: a
     * request on it then was put there while nobody served, and its client has since been told
     * that no reply came, or has gone. */
    if (bInViewerChain) ServeRequest();

    /* The rest of the chain learns of the change only once the request has been served. */
    if (hWndNextViewer) SendMessage(hWndNextViewer, WM_DRAWCLIPBOARD, wParam, lParam);
    return 0;
}

LONG HandleChangeCbChain(HWND hWnd, WPARAM wParam, LPARAM lParam) {
    if ((HWND)wParam == hWndNextViewer) hWndNextViewer = (HWND)LOWORD(lParam);
    if (hWndNextViewer) SendMessage(hWndNextViewer, WM_CHANGECBCHAIN, wParam, lParam);
    return 0;
}

LONG HandleDestroyClipboard(HWND hWnd, WPARAM wParam, LPARAM lParam) {
    /* Emptying the clipboard frees the blocks on it: the reply block is only forgotten here,
     * or it would be released twice. */
    hReplyBlock = 0;
    return 0;
}
