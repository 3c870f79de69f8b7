#!/usr/bin/env bash
# Makes the README's pictures with `win shot`, from a build in build/:
#   docs/options.png   RELAYHUB's Options dialog over the desktop
#   docs/progman.png   Program Manager after RELAYHUB installed itself in it
#   docs/notepad.png   Notepad started from the DOS prompt with RELAYCMD, showing docs/letter.txt
#   docs/notepad-edit.png  the same Notepad with a line selected and its Edit menu open
#   docs/clipview.png  the Clipboard Viewer showing a request and its reply
#   docs/progman-menu.png  Program Manager with its File menu open over the Main group
#   docs/dos-relay.png  a DOS prompt's window below Notepad, which RELAYCMD typed there started
#   docs/menus.png     Program Manager's Window menu, worked from the keyboard
set -euo pipefail
cd "$(dirname "$0")/.."
export PATH="$PWD/build/bin:$PATH"
dir=$(mktemp -d)
trap 'for s in s v p d; do win stop --dir "$dir/$s" 2>/dev/null || true; done; rm -rf "$dir"' EXIT

eval "$(win start --dir "$dir/s" --clock manual relayhub)"
export WIN_SESSION
win wait --for RelayHub
win menu RelayHub "RelayHub &Options..."
win wait --for "RelayHub Options"
win click "RelayHub Options" "&Start RelayHub automatically"
win wait
win shot docs/options.png
win click "RelayHub Options" Cancel

win run progman >/dev/null
win wait --for "Program Manager"
win menu RelayHub "RelayHub &Options..."
win wait --for "RelayHub Options"
win click "RelayHub Options" "&Install RelayHub in Program Manager"
win wait
win shot docs/progman.png

# From the DOS prompt, whose C: is this directory.
win dos -c "relaycmd notepad docs\\letter.txt" >/dev/null
win wait --for "Notepad - LETTER.TXT"
win shot docs/notepad.png
# A line selected and the Edit menu open, as Alt+E opens it.
win key "Notepad - LETTER.TXT" Down
win key "Notepad - LETTER.TXT" Shift+End
win key "Notepad - LETTER.TXT" Alt+E
win wait
win shot docs/notepad-edit.png
win key "Notepad - LETTER.TXT" Escape
win wait

# A session of its own for the Clipboard Viewer. The relay tests' client that is killed right
# after its close leaves its request on the clipboard with RELAYHUB's reply beside it.
win stop
eval "$(win start --dir "$dir/v" --clock manual relayhub)"
export WIN_SESSION
win wait --for RelayHub
win run clipbrd >/dev/null
win wait --for Clipboard
deadclient close nosuch.exe README.md 2>/dev/null || true
win wait
win shot docs/clipview.png

# Program Manager alone, as a fresh session has it, its File menu opened from the keyboard.
win stop
eval "$(win start --dir "$dir/p" --clock manual progman)"
export WIN_SESSION
win wait --for "Program Manager"
win click Main Notepad
win key "Program Manager" Alt+F
win wait
win shot docs/progman-menu.png

# The same window's Window menu: a check mark, a separator, accelerator texts, an item selected.
win key "Program Manager" Escape
win key "Program Manager" Escape
win key "Program Manager" Alt+W
win key "Program Manager" Down
win wait
win shot docs/menus.png

# The DOS prompt as Windows starts it, in a window of its own with no terminal, typed into as
# the page types: a line end to bring the prompt near the bottom of its screen, then the relay,
# whose lines show below Notepad's window.
win stop
eval "$(win start --dir "$dir/d" --clock manual relayhub)"
export WIN_SESSION
win wait --for RelayHub
win run command >/dev/null
win wait --for COMMAND
win type COMMAND "$(printf '\r%.0s' $(seq 20))"
win type COMMAND "RELAYCMD notepad docs\\letter.txt"
win key COMMAND Enter
win wait --for "Notepad - LETTER.TXT"
win shot docs/dos-relay.png
