/* conversation.h: the table of RELAYHUB's DDE conversations. One record for each pair of a DDE
 * client window of RELAYHUB and a server window, packed at the front of a fixed array in the
 * order in which they were added. */
#ifndef RELAYHUB_DDE_CONVERSATION_H
#define RELAYHUB_DDE_CONVERSATION_H

#include <windows.h>

#define MAX_CONVERSATIONS 8
#define MAX_ADVISE_ITEMS 5
#define CONV_NAME_SIZE 9 /* 8 characters and the terminator */

/* The transaction that awaits the server's acknowledgement. */
#define PENDING_NONE 0
#define PENDING_ADVISE 1
#define PENDING_UNADVISE 2
#define PENDING_POKE 3
#define PENDING_REQUEST 4
#define PENDING_EXECUTE 5

typedef struct tagAdviseItem {
    char itemName[CONV_NAME_SIZE];
    char valueText[CONV_NAME_SIZE]; /* the last value received; empty when added */
} AdviseItem;

typedef struct tagConversation {
    BOOL terminating; /* we posted WM_DDE_TERMINATE and await the server's */
    WORD pendingOp;
    HWND clientWindow;
    HWND serverWindow;
    char applicationName[CONV_NAME_SIZE];
    char topicName[CONV_NAME_SIZE];
    short itemCount;
    AdviseItem items[MAX_ADVISE_ITEMS];
} Conversation;

extern Conversation ConversationTable[MAX_CONVERSATIONS];
extern short conversationCount;

BOOL ConvAdd(HWND hWndClient, HWND hWndServer, LPCSTR lpApplication, LPCSTR lpTopic);
Conversation *ConvFind(HWND hWndClient);
WORD ConvGetPendingOp(HWND hWndClient);
void ConvSetPendingOp(HWND hWndClient, WORD wOp);
HWND ConvGetServer(HWND hWndClient);
HWND ConvNextClient(HWND hWndClient);
BOOL ConvIsTerminating(HWND hWndClient, HWND hWndServer);
void ConvMarkTerminating(HWND hWndClient, HWND hWndServer);
BOOL ConvRemove(HWND hWndClient, HWND hWndServer);
BOOL ConvClientExists(HWND hWndClient);
BOOL ConvAny(void);
BOOL ConvAddItem(HWND hWndClient, LPCSTR lpItem);
AdviseItem *ConvFindItem(HWND hWndClient, LPCSTR lpItem);
BOOL ConvRemoveItem(HWND hWndClient, LPCSTR lpItem);
BOOL ConvSetItemValue(HWND hWndClient, LPCSTR lpItem, LPCSTR lpText);

#endif
