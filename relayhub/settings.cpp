/* settings.cpp: RELAYHUB's two settings, read into memory. Start with Windows is the program's
 * own path in the "load" line of WIN.INI; hide at start is HideFlag in the private INI file. */
#include <windows.h>

#include "relayhub.h"
#include "resource.h"

char OwnPath[OWN_PATH_SIZE];
int OwnPathLength;
char LoadLine[LOAD_LINE_SIZE];
int LoadLineLength;
BOOL LoadLineCut;
char AutoStartSetting[TEXT_SIZE];
char HideSetting[TEXT_SIZE];
char szAppName[TEXT_SIZE];
char szIniFile[TEXT_SIZE];

/* Windows compares file names without regard to case: a to z count as A to Z. */
static char FoldCase(char c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    return c;
}

void LoadSettings(void) {
    lstrcpy(AutoStartSetting, "FALSE");

    GetModuleFileName(Hub.hInstance, OwnPath, TEXT_SIZE);
    GetProfileString("windows", "load", " ", LoadLine, LOAD_READ_SIZE);

    LoadLineLength = lstrlen(LoadLine);
    OwnPathLength = lstrlen(OwnPath);
    LoadLineCut = LoadLineLength >= LOAD_READ_SIZE - 1;

    /* Every entry, the last one included, ends in a blank, so that the search below ends at an
     * entry boundary. */
    if (LoadLineLength == 0 || LoadLine[LoadLineLength - 1] != ' ') {
        LoadLine[LoadLineLength++] = ' ';
        LoadLine[LoadLineLength] = '\0';
    }
    if (OwnPathLength == 0 || OwnPath[OwnPathLength - 1] != ' ') {
        OwnPath[OwnPathLength++] = ' ';
        OwnPath[OwnPathLength] = '\0';
    }

    RemoveOwnPathFromLoadLine();

    LoadString(Hub.hInstance, IDS_APPNAME, szAppName, TEXT_SIZE);
    LoadString(Hub.hInstance, IDS_INIFILE, szIniFile, TEXT_SIZE);
    GetPrivateProfileString(szAppName, "HideFlag", "FALSE", HideSetting, TEXT_SIZE, szIniFile);
}

/* Takes the first occurrence of OwnPath, blank included, out of LoadLine; autostart is on when
 * there was one. A plain substring match: what precedes it in the line is not examined. */
void RemoveOwnPathFromLoadLine(void) {
    int i, j;

    if (LoadLineLength < OwnPathLength) return;

    for (i = 0; i <= LoadLineLength - OwnPathLength; i++) {
        if (FoldCase(LoadLine[i]) != FoldCase(OwnPath[0])) continue;
        for (j = 0; j < OwnPathLength; j++)
            if (FoldCase(LoadLine[i + j]) != FoldCase(OwnPath[j])) break;
        if (j == OwnPathLength) {
            lstrcpy(AutoStartSetting, "TRUE");
            /* Move the rest of the line up, its terminating zero with it. */
            for (j = i; j + OwnPathLength <= LoadLineLength; j++)
                LoadLine[j] = LoadLine[j + OwnPathLength];
            return;
        }
    }
}
