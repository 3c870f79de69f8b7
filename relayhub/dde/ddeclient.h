/* ddeclient.h: RELAYHUB's DDE client: its client windows, the transactions, and the orderly end
 * of every conversation at shutdown. The conversations are records of conversation.h. */
#ifndef RELAYHUB_DDE_DDECLIENT_H
#define RELAYHUB_DDE_DDECLIENT_H

#include <windows.h>

#include "conversation.h"

#define DDE_CLASS "RelayDDEWClass"

extern BOOL initiating; /* 1 only while DdeOpen broadcasts its initiation */
extern WORD ackTimeout; /* milliseconds a transaction, and the shutdown, wait */

BOOL RegisterDdeClass(HANDLE hInstance);
void DdeInit(void);
HWND DdeOpen(LPCSTR lpApplication, LPCSTR lpTopic);
BOOL DdeCheckPending(HWND hWndClient);
void DdeExecute(HWND hWndClient, HWND hWndServer, LPCSTR lpCommand);
void DdeRequest(HWND hWndClient, HWND hWndServer, LPCSTR lpItem);
void DdeUnadvise(HWND hWndClient, HWND hWndServer, LPCSTR lpItem);
void DdeTerminate(HWND hWndClient, HWND hWndServer);
void DdeTerminateAll(void);
void DdeOnAck(HWND hWndClient, HWND hWndSender, WORD wLow, WORD wHigh, BOOL bTimeOut);
void DdeOnData(HWND hWndClient, HWND hWndServer, HANDLE hData, ATOM aItem);
void DdeOnTerminate(HWND hWndClient, HWND hWndSender);
LONG FAR PASCAL DDEWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam);

#endif
