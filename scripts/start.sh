#!/usr/bin/env bash
# Builds everything, starts a Windows session with RelayHub running, and puts you at a DOS
# prompt attached to it. Without a terminal, runs a short demonstration instead.
#
# Each run has a session of its own, in a directory of its own under
# ${XDG_RUNTIME_DIR:-/tmp}/relayhub-start-UID, and stops only that one when it ends: the session
# of another run at the same time goes on, and no other session (not the one WIN_SESSION names)
# is touched. What a run that is gone left there (its session, its directory) is cleaned up by
# the next run.
#
# START_BIN_DIR=DIR takes the programs already built in DIR (build/bin, say) as they are, and
# builds nothing.
set -uo pipefail
cd "$(dirname "$0")/.."

say() { printf 'start.sh: %s\n' "$*"; }
die() { printf 'start.sh: %s\n' "$*" >&2; exit 1; }

# ---- Build ----
if [ -n "${START_BIN_DIR:-}" ]; then
    [ -x "$START_BIN_DIR/win" ] || die "START_BIN_DIR=$START_BIN_DIR holds no win program"
    bin_dir=$(cd "$START_BIN_DIR" && pwd) || die "cannot enter START_BIN_DIR=$START_BIN_DIR"
else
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
    rm -f "$log"
    trap - EXIT
    bin_dir="$PWD/build/bin"
fi
export PATH="$bin_dir:$PATH"

# ---- The session's directory ----
# The runs' directories are in one of the user's own. It may be in /tmp, where others can write:
# it is made here, or it is a real directory of the user's with mode 0700; a link or anything
# else someone put in its place is refused, never followed.
base="${XDG_RUNTIME_DIR:-/tmp}/relayhub-start-$(id -u)"
if ! mkdir -m 0700 -- "$base" 2>/dev/null; then
    refused="; it must be a real directory of yours with mode 0700 (remove it and run this again)"
    if [ -L "$base" ]; then
        die "$base is a symbolic link, not a directory$refused"
    elif [ ! -d "$base" ]; then
        die "$base is not a directory$refused"
    fi
    owner_mode=$(stat -c '%u %a' -- "$base") || die "cannot examine $base"
    [ "${owner_mode% *}" = "$(id -u)" ] ||
        die "$base belongs to uid ${owner_mode% *}, not to uid $(id -u)$refused"
    [ "${owner_mode#* }" = 700 ] || die "$base has mode 0${owner_mode#* }, not 0700$refused"
fi

# What runs that are gone left: a run holds the lock on its directory's start.lock for as long
# as it lives, so a directory whose lock is free is a leftover. Its session (if it still runs)
# is stopped and the directory removed.
for old in "$base"/run.*; do
    [ -d "$old" ] && [ ! -L "$old" ] && [ -f "$old/start.lock" ] || continue
    (exec 8<"$old/start.lock" && flock -n 8) 2>/dev/null || continue
    if win --dir "$old" status >/dev/null 2>&1; then
        say "stopping the session a run that is gone left in $old"
        win --dir "$old" stop >/dev/null 2>&1
    fi
    rm -rf -- "$old"
done
# A session that this script's earlier versions ran in the directory itself.
if [ -S "$base/socket" ] && win --dir "$base" status >/dev/null 2>&1; then
    say "stopping the session an earlier run left in $base"
    win --dir "$base" stop >/dev/null 2>&1
fi

# This run's directory gets its lock before it gets its name, so that no other run takes it for
# a leftover.
fresh=$(mktemp -d "$base/.new.XXXXXX") || die "cannot make a directory in $base"
exec {run_lock}>"$fresh/start.lock" && flock -n "$run_lock" || die "cannot lock $fresh/start.lock"
run_dir="$base/run.${fresh##*/.new.}"
mv -T -- "$fresh" "$run_dir" || die "cannot name the directory $run_dir"

# ---- The session ----
export WIN_SESSION="$run_dir"
# The session is stopped and its directory removed when this run ends; were this run killed,
# the session would stop by itself (--exit-with), and the next run would remove the directory.
trap 'win stop >/dev/null 2>&1; rm -rf -- "$run_dir"' EXIT
trap 'exit 129' HUP
trap 'exit 143' TERM
say "starting a Windows session in $WIN_SESSION with RELAYHUB"
started=$(win start --exit-with $$ relayhub 2>&1) || die "$(printf '%s' "$started" | head -n 1)"
win wait --timeout 10000 >/dev/null || die "the session did not settle within 10 s ($(win status 2>&1 | head -n 1))"

if [ -t 0 ] && [ -t 1 ]; then
    cat <<MSG
A Windows session is running in $WIN_SESSION, with RelayHub as an icon.
At the DOS prompt below, type for instance:
    RELAYCMD notepad notes.txt    starts Notepad in the session
    notepad other.txt             the same through Notepad's own DOS part
    win screen                    shows the session's windows
    RELAYCMD /Q                   ends RelayHub
    EXIT                          leaves the prompt and stops the session
MSG
    # The prompt does not hold this run's lock: a prompt left behind by a run that was killed
    # keeps nobody from cleaning up after it.
    win dos {run_lock}>&-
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
