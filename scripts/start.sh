#!/usr/bin/env bash
# Builds everything, starts a Windows session with RelayHub running, and puts you at a DOS
# prompt attached to it. Without a terminal, runs a short demonstration instead.
#
# The session is this script's own, in a directory of its own: a session that an earlier run
# left behind there is stopped first, and no other session (not the one WIN_SESSION names) is
# touched.
set -uo pipefail
cd "$(dirname "$0")/.."

say() { printf 'start.sh: %s\n' "$*"; }
die() { printf 'start.sh: %s\n' "$*" >&2; exit 1; }

# ---- Build ----
log=$(mktemp "${TMPDIR:-/tmp}/relayhub-build.XXXXXX") || die "cannot make a temporary file"
trap 'rm -f "$log"' EXIT
say "building into build/ (the first build takes a minute or two)..."
if [ -t 1 ]; then
    # ninja shows its progress on one line of a terminal, and the errors in full.
    scripts/build.sh 2>&1 | tee "$log" || build_failed=1
else
    scripts/build.sh >"$log" 2>&1 || build_failed=1
fi
if [ -n "${build_failed:-}" ]; then
    if [ ! -t 1 ]; then
        # What the compiler said: from ninja's first failed step on, else the end of the log.
        if grep -q '^FAILED: ' "$log"; then
            sed -n '/^FAILED: /,$p' "$log" | head -n 80 >&2
        else
            tail -n 40 "$log" >&2
        fi
    fi
    die "the build failed (its output is above)"
fi
export PATH="$PWD/build/bin:$PATH"

# ---- The session ----
export WIN_SESSION="${XDG_RUNTIME_DIR:-/tmp}/relayhub-start-$(id -u)"
if win status >/dev/null 2>&1; then
    say "stopping the session an earlier run left in $WIN_SESSION"
    win stop >/dev/null || die "cannot stop the session an earlier run left in $WIN_SESSION"
fi
say "starting a Windows session in $WIN_SESSION with RELAYHUB"
started=$(win start relayhub 2>&1) || die "$(printf '%s' "$started" | head -n 1)"
trap 'rm -f "$log"; win stop >/dev/null 2>&1' EXIT
win wait --timeout 10000 >/dev/null || die "the session did not settle within 10 s ($(win status 2>&1 | head -n 1))"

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
    exit 0
fi

# ---- The demonstration, for a log ----
# A word as a shell takes it back: as it is when it is plain, else in single quotes.
quoted() {
    local w=$1
    if [[ -n $w && $w != *[!A-Za-z0-9@%+=:,./_-]* ]]; then
        printf '%s' "$w"
    else
        printf "'%s'" "${w//\'/\'\\\'\'}"
    fi
}
step() {
    local line="$" w
    for w in "$@"; do line+=" $(quoted "$w")"; done
    printf '\n%s\n' "$line"
    "$@" || printf '(exit code %d)\n' "$?"
}
echo "A Windows session is running in $WIN_SESSION, with RelayHub as an icon."
echo "Each command below can be pasted into a shell where WIN_SESSION=$(quoted "$WIN_SESSION") is exported."
step win dos -c 'RELAYCMD notepad'
echo "(RELAYCMD printing nothing after its banner means the program started.)"
step win wait --timeout 10000
step win screen
step win dos -c 'RELAYCMD /Q'
step win wait --timeout 10000
step win status
