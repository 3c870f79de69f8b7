// The live desktop's page: the screen as a picture that is replaced whenever the server says it
// changed (server-sent events), and the mouse and keys on it sent back to the server. The page
// comes with the picture of the moment in it, so that it shows the screen once it has loaded.
//
// For the page's tests, window.desktop tells which picture is shown (frame()) and gives a
// promise that settles once every input sent has been answered and the picture that answer
// named is on the page (settle()).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display.h"

namespace wincmd {

// The page's text, where @FRAME@ stands for the number of the picture and @PICTURE@ for the
// picture itself as base64.
inline constexpr char kDesktopPage[] = R"PAGE(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Windows session</title>
<style>
  body { margin: 0; background: #000; }
  #screen { display: block; image-rendering: pixelated; cursor: default; user-select: none; }
  /* A DOS window's cursor blinks: half the time this hides it in its cell's background. */
  #cursor { position: absolute; display: none; pointer-events: none; animation: blink 0.53s steps(1) infinite; }
  @keyframes blink { 0% { visibility: hidden; } 50% { visibility: visible; } }
</style>
</head>
<body>
<div id="cursor"></div>
<img id="screen" width="@WIDTH@" height="@HEIGHT@" alt="the session's screen" draggable="false" src="data:image/png;base64,@PICTURE@">
<script>
"use strict";
const token = new URLSearchParams(location.search).get("token") || "";
const screen = document.getElementById("screen");
let shown = @FRAME@, wanted = -1, loading = false, latest = 0, pending = 0;
const settled = [];

function settleCheck() {
  if (pending === 0 && shown >= wanted) settled.splice(0).forEach(r => r());
}
// One picture at a time: the newest that the server announced.
function load() {
  if (loading || latest <= shown) return;
  loading = true;
  const n = latest;
  const next = new Image();
  next.onload = () => { screen.src = next.src; shown = n; loading = false; blink(); settleCheck(); load(); };
  next.onerror = () => { loading = false; setTimeout(load, 100); };
  next.src = "screen.png?token=" + encodeURIComponent(token) + "&n=" + n;
}
// Where the picture shows a DOS window's cursor: "X Y W H #RRGGBB" from the server.
const cursor = document.getElementById("cursor");
function blink() {
  pending++;
  fetch("cursor?token=" + encodeURIComponent(token)).then(r => r.text()).then(t => {
    const f = t.trim().split(" ");
    if (f.length !== 5) { cursor.style.display = "none"; return; }
    Object.assign(cursor.style, { left: f[0] + "px", top: f[1] + "px", width: f[2] + "px",
                                  height: f[3] + "px", background: f[4], display: "block" });
  }).catch(() => {}).finally(() => { pending--; settleCheck(); });
}
blink();
const events = new EventSource("events?token=" + encodeURIComponent(token));
events.onmessage = e => { latest = Math.max(latest, Number(e.data)); load(); };

// One input at a time, each sent once the one before has been answered: the server may take
// requests side by side, and typed keys must reach the session in the order they were typed.
let inputs = Promise.resolve();
function send(fields) {
  pending++;
  inputs = inputs.then(() => fetch("input?token=" + encodeURIComponent(token), { method: "POST", body: new URLSearchParams(fields) })
    .then(r => r.text())
    .then(t => { const n = Number(t); if (n > 0) { wanted = Math.max(wanted, n); latest = Math.max(latest, n); load(); } })
    .catch(() => {})
    .finally(() => { pending--; settleCheck(); }));
}
let pressed = null;
screen.addEventListener("mousedown", e => {
  if (e.button !== 0) return;
  e.preventDefault();
  pressed = { x: e.offsetX, y: e.offsetY };
  send({ kind: e.detail >= 2 ? "dblclick" : "click", x: e.offsetX, y: e.offsetY });
});
// A press moved before its release is a drag (it marks text in a DOS window).
screen.addEventListener("mouseup", e => {
  if (e.button !== 0 || !pressed) return;
  const from = pressed;
  pressed = null;
  if (Math.abs(e.offsetX - from.x) + Math.abs(e.offsetY - from.y) < 4) return;
  send({ kind: "drag", x: from.x, y: from.y, x2: e.offsetX, y2: e.offsetY });
});
// The keys by the session's names for them, with Shift+, Ctrl+ and Alt+ before them.
const keys = { Enter: "Enter", Escape: "Escape", Tab: "Tab", " ": "Space", Backspace: "Backspace",
               Delete: "Delete", Insert: "Insert", Home: "Home", End: "End", PageUp: "PageUp",
               PageDown: "PageDown", ArrowLeft: "Left", ArrowRight: "Right", ArrowUp: "Up",
               ArrowDown: "Down", F4: "F4", F10: "F10" };
// Alt pressed and released alone selects a menu bar: it is sent as it comes up.
let altAlone = false;
// A printable character is its own name, Shift already in it; a named key keeps its Shift
// (Shift+End selects, Shift+Del cuts, Shift+Tab goes back).
document.addEventListener("keydown", e => {
  if (e.key === "Alt") { altAlone = true; e.preventDefault(); return; }
  altAlone = false;
  const k = keys[e.key] || (e.key.length === 1 && e.key > " " && e.key <= "~" && !e.metaKey ? e.key : "");
  if (!k) return;
  e.preventDefault();
  const shift = e.shiftKey && e.key.length !== 1;
  const name = (e.ctrlKey ? "Ctrl+" : "") + (e.altKey ? "Alt+" : "") + (shift ? "Shift+" : "") + k;
  send({ kind: "key", key: name });
});
document.addEventListener("keyup", e => {
  if (e.key !== "Alt") return;
  e.preventDefault();
  if (altAlone) send({ kind: "key", key: "Alt" });
  altAlone = false;
});
window.desktop = {
  frame: () => shown,
  settle: () => new Promise(r => { settled.push(r); settleCheck(); }),
};
</script>
</body>
</html>
)PAGE";

// The page with picture number frame in it.
inline std::string desktopPage(uint64_t frame, const std::vector<uint8_t> &png) {
    static const char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    b64.reserve((png.size() + 2) / 3 * 4);
    for (size_t i = 0; i < png.size(); i += 3) {
        uint32_t v = static_cast<uint32_t>(png[i]) << 16;
        if (i + 1 < png.size()) v |= static_cast<uint32_t>(png[i + 1]) << 8;
        if (i + 2 < png.size()) v |= png[i + 2];
        b64 += digits[(v >> 18) & 63];
        b64 += digits[(v >> 12) & 63];
        b64 += i + 1 < png.size() ? digits[(v >> 6) & 63] : '=';
        b64 += i + 2 < png.size() ? digits[v & 63] : '=';
    }
    std::string page = kDesktopPage;
    auto put = [&](std::string_view mark, const std::string &with) {
        page.replace(page.find(mark), mark.size(), with);
    };
    put("@WIDTH@", std::to_string(wire::kScreenWidth));
    put("@HEIGHT@", std::to_string(wire::kScreenHeight));
    put("@FRAME@", std::to_string(frame));
    put("@PICTURE@", b64);
    return page;
}

}  // namespace wincmd
