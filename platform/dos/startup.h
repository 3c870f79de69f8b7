// Start-up of the DOS machine.
#ifndef PLATFORM_DOS_STARTUP_H
#define PLATFORM_DOS_STARTUP_H

// Sets the machine up for one run and runs the program:
//  - the command tail: DOS_CMDTAIL="<pid>:<tail>" with this process's pid gives the raw tail
//    (what the user typed behind the program's name at a DOS prompt, its leading blank included);
//    otherwise the tail is built from argv[1..] (see cmdtail.h). DOS_CMDTAIL is removed from the
//    environment either way. A tail longer than 126 characters is refused with a message on
//    standard error and the result 1, before the program runs;
//  - the PSP with that tail, and the environment block: the environment's NAME=value strings, an
//    empty string, the word 0001h and the program's full path: the running executable's DOS
//    path as the session the machine joins gives it (on its drives, or on the system's drive
//    for a program on none), its host path on plain DOS;
//  - argv: argv[0] is that full path, the rest is split from the tail;
//  - standard output in text mode (LF goes out as CR LF);
//  - the machine's screen, which standard output and standard error are shown on too (see
//    machine_screen.h);
// then returns dos_program_main's result. exit() inside the program ends the process with its
// code, standard output flushed.
int dos_run(int argc, char **argv);

// The program's main, renamed by add_dos_program (main=dos_program_main). It has C linkage, so
// that C and C++ programs alike provide it; <dos.h> declares it so for C++ sources.
extern "C" int dos_program_main(int argc, char **argv);

#endif
