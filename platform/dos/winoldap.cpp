#include "winoldap.h"

// No clipboard services yet: every machine is on plain DOS.
bool dos_winoldap_service(union REGS *regs, struct SREGS *sregs) {
    return false;
}
