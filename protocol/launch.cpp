/* launch.cpp: the result table, the reply choice and the request join. */
#include "launch.h"

// launch.h declares the table extern, which gives this const array external linkage in C++. Codes
// without a row, such as 1 or 4, get no reply. A text must fit 140 bytes with its zero; behind the
// 19-character prefix it then stays within LAUNCH_REPLY_SIZE.
const struct LaunchResultRow LaunchResultTable[LAUNCH_RESULT_ROWS] = {
    {0, "Out of memory"},
    {2, "File not found"},
    {3, "Path not found"},
    {5, "Attempt to dynamically link to a task"},
    {6, "Library requires separate data segments for each task"},
    {10, "Incorrect Windows version"},
    {11, "Invalid .EXE file (non-Windows .EXE or error in .EXE image)"},
    {12, "OS/2 application"},
    {13, "DOS 4.0 application"},
    {14, "Unknown .EXE type"},
    {15,
     "Attempt in protected (standard or 386 enhanced) mode\r\nto load an .EXE created for an "
     "earlier version of Windows"},
    {16,
     "Attempt to load a second instance of an .EXE\r\ncontaining multiple, writeable data "
     "segments"},
    {17,
     "Attempt in large-frame EMS mode to load a\r\nsecond instance of an application that links "
     "to certain nonshareable\r\nDLLs already in use"},
    {18, "Attempt in real mode to load an application\r\nmarked for protected mode only"},
    {64, "Program sucessfully terminated"},
};

int LaunchReplyChoice(uint16_t result, const char **rowText) {
    int i;

    // 64 is held back from the successes so that it reaches its row below; 33 returns here.
    if (result >= 32 && result != LAUNCH_RESULT_QUIT) return LAUNCH_REPLY_IS_OK;

    for (i = 0; i < LAUNCH_RESULT_ROWS; i++) {
        // Only 0 to 31 and 64 get this far, so the cast keeps the value.
        if (LaunchResultTable[i].code == (int16_t)result) {
            if (rowText) *rowText = LaunchResultTable[i].text;
            return LAUNCH_REPLY_REPORT;
        }
    }
    return LAUNCH_REPLY_NONE;
}

// When first is not below count, the request is empty and 0 is returned.
int LaunchRequestJoin(char *request, int first, int count, char **words) {
    int length = 0;
    int i;
    const char *p;

    for (i = first; i < count; i++) {
        // The blank goes before each word but the first, so an empty word still leaves its blank:
        // "a", "", "b" gives two blanks between the letters.
        if (i > first && length < LAUNCH_REQUEST_SIZE - 1) request[length++] = ' ';
        for (p = words[i]; *p && length < LAUNCH_REQUEST_SIZE - 1; p++) request[length++] = *p;
    }
    request[length] = '\0';
    return length;
}

// Needs 7 bytes at tag. Digits run from the highest, and bits above the low 16 are dropped: 0x1A
// gives "VM001A".
void LaunchRequestTag(char *tag, unsigned vmId) {
    static const char digits[] = "0123456789ABCDEF";
    int i;

    tag[0] = LAUNCH_TAG_MARK[0];
    tag[1] = LAUNCH_TAG_MARK[1];
    for (i = 0; i < 4; i++) tag[2 + i] = digits[(vmId >> (12 - 4 * i)) & 0xF];
    tag[LAUNCH_TAG_LENGTH] = '\0';
}

long LaunchRequestMarkAt(const char *data, unsigned long size) {
    unsigned long n = 0;
    unsigned long i;
    const char *mark;

    while (n < size && data[n]) n++;
    if (size != n + 1 + LAUNCH_TAG_LENGTH) return -1;
    mark = data + n + 1;
    if (!(mark[0] == LAUNCH_TAG_MARK[0] && mark[1] == LAUNCH_TAG_MARK[1]) &&
        !(mark[0] == LAUNCH_TAKEN_MARK[0] && mark[1] == LAUNCH_TAKEN_MARK[1]))
        return -1;
    for (i = 2; i < LAUNCH_TAG_LENGTH; i++)
        if (!((mark[i] >= '0' && mark[i] <= '9') || (mark[i] >= 'A' && mark[i] <= 'F'))) return -1;
    return (long)(n + 1);
}

void LaunchRequestSetTaken(char *data, unsigned long size, int taken) {
    long at = LaunchRequestMarkAt(data, size);
    const char *mark = taken ? LAUNCH_TAKEN_MARK : LAUNCH_TAG_MARK;

    if (at < 0) return;
    data[at] = mark[0];
    data[at + 1] = mark[1];
}
