/* conversation.cpp: the conversation table. Lookups scan the records in use from the first and
 * stop at the first match; operations given a client window alone act on that window's first
 * record. */
#include "conversation.h"

#include <windows.h>

#include "../relayhub.h"

Conversation ConversationTable[MAX_CONVERSATIONS];
short conversationCount;

/* Copies a name into a 9-byte field. Longer names are cut to 8 characters, so that the field
 * always keeps its terminator. */
static void CopyName(char *lpField, LPCSTR lpName) {
    int n = 0;

    if (lpName)
        for (; n < CONV_NAME_SIZE - 1 && lpName[n]; n++) lpField[n] = lpName[n];
    lpField[n] = '\0';
}

/* Item names are equal when they differ only in the case of the letters A to Z. */
static BOOL SameItemName(LPCSTR lpA, LPCSTR lpB) {
    char a, b;

    for (;; lpA++, lpB++) {
        a = *lpA;
        b = *lpB;
        if (a >= 'a' && a <= 'z') a = a - 'a' + 'A';
        if (b >= 'a' && b <= 'z') b = b - 'a' + 'A';
        if (a != b) return FALSE;
        if (!a) return TRUE;
    }
}

static Conversation *FindPair(HWND hWndClient, HWND hWndServer) {
    int i;

    for (i = 0; i < conversationCount; i++)
        if (ConversationTable[i].clientWindow == hWndClient &&
            ConversationTable[i].serverWindow == hWndServer)
            return &ConversationTable[i];
    return NULL;
}

BOOL ConvAdd(HWND hWndClient, HWND hWndServer, LPCSTR lpApplication, LPCSTR lpTopic) {
    Conversation *lpConv;

    if (conversationCount >= MAX_CONVERSATIONS) return FALSE;
    lpConv = &ConversationTable[conversationCount++];
    lpConv->terminating = 0;
    lpConv->pendingOp = PENDING_NONE;
    lpConv->clientWindow = hWndClient;
    lpConv->serverWindow = hWndServer;
    CopyName(lpConv->applicationName, lpApplication);
    CopyName(lpConv->topicName, lpTopic);
    lpConv->itemCount = 0;
    return TRUE;
}

Conversation *ConvFind(HWND hWndClient) {
    int i;

    for (i = 0; i < conversationCount; i++)
        if (ConversationTable[i].clientWindow == hWndClient) return &ConversationTable[i];
    return NULL;
}

WORD ConvGetPendingOp(HWND hWndClient) {
    Conversation *lpConv = ConvFind(hWndClient);

    return lpConv ? lpConv->pendingOp : PENDING_NONE;
}

void ConvSetPendingOp(HWND hWndClient, WORD wOp) {
    Conversation *lpConv = ConvFind(hWndClient);

    if (lpConv) lpConv->pendingOp = wOp;
}

HWND ConvGetServer(HWND hWndClient) {
    Conversation *lpConv = ConvFind(hWndClient);

    return lpConv ? lpConv->serverWindow : 0;
}

HWND ConvNextClient(HWND hWndClient) {
    int i;

    if (!hWndClient) return conversationCount > 0 ? ConversationTable[0].clientWindow : 0;
    for (i = 0; i < conversationCount; i++)
        if (ConversationTable[i].clientWindow == hWndClient)
            return i + 1 < conversationCount ? ConversationTable[i + 1].clientWindow : 0;
    return 0;
}

/* A pair without a record counts as terminating: nothing is stored or answered for it. */
BOOL ConvIsTerminating(HWND hWndClient, HWND hWndServer) {
    Conversation *lpConv = FindPair(hWndClient, hWndServer);

    return lpConv ? lpConv->terminating : TRUE;
}

void ConvMarkTerminating(HWND hWndClient, HWND hWndServer) {
    Conversation *lpConv = FindPair(hWndClient, hWndServer);

    if (lpConv) lpConv->terminating = 1;
}

BOOL ConvRemove(HWND hWndClient, HWND hWndServer) {
    Conversation *lpConv = FindPair(hWndClient, hWndServer);
    int i;

    if (!lpConv) return FALSE;
    for (i = (int)(lpConv - ConversationTable); i + 1 < conversationCount; i++)
        ConversationTable[i] = ConversationTable[i + 1];
    conversationCount--;
    return TRUE;
}

BOOL ConvClientExists(HWND hWndClient) {
    return ConvFind(hWndClient) != NULL;
}

BOOL ConvAny(void) {
    return conversationCount != 0;
}

BOOL ConvAddItem(HWND hWndClient, LPCSTR lpItem) {
    Conversation *lpConv = ConvFind(hWndClient);
    AdviseItem *lpItemRec;

    if (!lpConv || lpConv->itemCount >= MAX_ADVISE_ITEMS) return FALSE;
    lpItemRec = &lpConv->items[lpConv->itemCount++];
    CopyName(lpItemRec->itemName, lpItem);
    lpItemRec->valueText[0] = '\0';
    return TRUE;
}

AdviseItem *ConvFindItem(HWND hWndClient, LPCSTR lpItem) {
    Conversation *lpConv = ConvFind(hWndClient);
    int i;

    if (!lpConv || !lpItem) return NULL;
    for (i = 0; i < lpConv->itemCount; i++)
        if (SameItemName(lpConv->items[i].itemName, lpItem)) return &lpConv->items[i];
    return NULL;
}

BOOL ConvRemoveItem(HWND hWndClient, LPCSTR lpItem) {
    Conversation *lpConv = ConvFind(hWndClient);
    AdviseItem *lpItemRec = ConvFindItem(hWndClient, lpItem);
    int i;

    if (!lpItemRec) return FALSE;
    for (i = (int)(lpItemRec - lpConv->items); i + 1 < lpConv->itemCount; i++)
        lpConv->items[i] = lpConv->items[i + 1];
    lpConv->itemCount--;
    return TRUE;
}

/* The text lies in a server's data block and may run on past a line end: the value is the text
 * up to the first carriage return, cut to the 8 characters the field holds. */
BOOL ConvSetItemValue(HWND hWndClient, LPCSTR lpItem, LPCSTR lpText) {
    AdviseItem *lpItemRec = ConvFindItem(hWndClient, lpItem);
    int n;

    if (!lpItemRec) return FALSE;
    for (n = 0; n < CONV_NAME_SIZE - 1 && lpText[n] && lpText[n] != '\r'; n++)
        lpItemRec->valueText[n] = lpText[n];
    lpItemRec->valueText[n] = '\0';
    InvalidateRect(Hub.hWndMain, NULL, TRUE);
    return TRUE;
}
