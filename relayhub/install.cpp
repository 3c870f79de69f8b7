/* install.cpp: puts RELAYHUB into a Program Manager group. One DDE execute carries the three
 * commands; the conversation is ended right after it, without waiting for the acknowledgement,
 * which the DDE client handles later on the message loop. */
#include <stdio.h>
#include <windows.h>

#include "dde/conversation.h"
#include "dde/ddeclient.h"
#include "relayhub.h"

#define COMMAND_SIZE 256

void InstallInProgramManager(LPSTR lpApp, LPSTR lpTopic, LPSTR lpGroup, LPSTR lpGroupFile,
                             LPSTR lpPath, LPSTR lpTitle) {
    char szCommand[COMMAND_SIZE];
    HWND hWndClient, hWndServer;
    int n;

    n = snprintf(szCommand, sizeof szCommand,
                 "[CreateGroup(%s,%s)] [ShowGroup(%s,1)] [AddItem(%s,%s)]", lpGroup, lpGroupFile,
                 lpGroup, lpPath, lpTitle);
    /* A cut command would create the group without its item, or hand Program Manager a
     * broken one: send nothing, and say why. */
    if (n < 0 || n >= COMMAND_SIZE) {
        MessageBox(Hub.hWndMain,
                   "RelayHub was not installed in Program Manager: with this path the command "
                   "is longer than 255 characters",
                   "RelayHub", MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    hWndClient = DdeOpen(lpApp, lpTopic);
    hWndServer = ConvGetServer(hWndClient);
    DdeExecute(hWndClient, hWndServer, szCommand);
    hWndServer = ConvGetServer(hWndClient);
    DdeTerminate(hWndClient, hWndServer);
}
