#!/usr/bin/env bash
# Builds everything, starts a Windows session with RelayHub running, and puts you at a DOS
# prompt attached to it. Without a terminal, runs a short demonstration instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
export PATH="$PWD/build/bin:$PATH"

# A session of our own in the default private directory; one left running is stopped first.
win stop >/dev/null 2>&1 || true
eval "export $(win start relayhub)"
win wait --timeout 10000 >/dev/null
trap 'win stop >/dev/null 2>&1 || true' EXIT

if [ -t 0 ] && [ -t 1 ]; then
    cat <<MSG
A Windows session is running in $WIN_SESSION, with RelayHub as an icon.
At the DOS prompt below, type for instance:
    RELAYCMD notepad README.md    starts Notepad in the session
    notepad other.txt             the same through Notepad's own DOS part
    win screen                    shows the session's windows
    RELAYCMD /Q                   ends RelayHub
    EXIT                          leaves the prompt and stops the session
MSG
    win dos
else
    step() { printf '\n$ %s\n' "$*"; "$@" || true; }
    echo "A Windows session is running in $WIN_SESSION, with RelayHub as an icon."
    step win dos -c 'RELAYCMD notepad README.md'
    step win wait --timeout 10000
    step win screen
    step win dos -c 'RELAYCMD /Q'
    step win wait --timeout 10000
    step win status
fi
