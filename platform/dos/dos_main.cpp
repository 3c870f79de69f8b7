// The process entry of a DOS program. Kept out of platform_dos, because a Windows program that
// carries a DOS program as its stub links the run time and has an entry of its own.
#include "startup.h"

// Tells a DOS program's executable from other executables (see the section .dosprog).
// Kept, though nothing refers to it, when the link drops what is not used.
__attribute__((used, retain, section(".dosprog"))) static const char dosProgramMarker[] =
    "DOS program";

int main(int argc, char **argv) {
    return dos_run(argc, argv);
}
