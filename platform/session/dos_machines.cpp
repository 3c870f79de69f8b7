// DOS machines' calls: carried out by WinOldAp, a Windows task, so only while no other Windows
// task runs, and in the DOS machines' turns (dos_turns.h).
#include <cstdio>

#include "bios_keys.h"
#include "server.h"
#include "windows_constants.h"

namespace session {

bool Server::windowsTaskRuns() const {
    // A Windows program that WinExec started runs until it first waits.
    if (!programs_.pending().empty()) return true;
    for (auto &[id, o] : clients_)
        if (!o->dead && o->hello && !engine_.settled(id)) return true;
    return false;
}

void Server::serveDosCalls() {
    auto t = Steady::now();
    if (uint32_t holder = dosTurns_.holder()) {
        const TaskQueue *q = client(holder) ? engine_.find(holder) : nullptr;
        dosTurns_.holderBusy(q && !q->frames.empty(), t);
    }
    // A call carried out takes its time: the next is judged by the clock after it.
    for (; auto call = dosTurns_.next(windowsTaskRuns(), t); t = Steady::now())
        if (Client *c = client(call->machine)) dispatch(*c, call->packet);
}

void Server::on(Client &c, uint32_t seq, const wire::ReleaseTimeSlice &) {
    if (c.kind != wire::ClientKind::Dos) return refuse(c, seq, "ReleaseTimeSlice from a non-DOS client");
    dosTurns_.release(c.id);  // it came in its order, behind a call of its own that was kept
    reply(c, seq, wire::Empty{});
}

}  // namespace session

namespace session {

namespace dos {
constexpr int kRows = 25, kColumns = 80;
}

void Server::on(Client &c, uint32_t seq, const wire::DosKeys &r) {
    if (c.kind != wire::ClientKind::Dos) return refuse(c, seq, "DosKeys from a non-DOS client");
    // A machine whose box has no window (standard and real mode, or a box gone) has no keys
    // from the session: it is told so with none, and at once.
    if (!c.dosBox || !window(c.dosBox)) return reply(c, seq, wire::DosKeys::Reply{});
    auto read = dosKeyboards_.read(c.dosBox, {c.id, seq, r.busyTillNext != 0}, r.wait != 0);
    if (read.ended) reply(c, read.ended->seq, wire::DosKeys::Reply{});
    if (read.copied) {
        log("dos", taskName(c) + ": the marked text is on the clipboard");
        replyTo(read.copied->client, read.copied->seq, wire::ErrorReply{1, ""});
    }
    if (!read.keys.empty() || !read.copy.empty() || !r.wait)
        reply(c, seq, wire::DosKeys::Reply{std::move(read.keys), std::move(read.copy)});
}

void Server::dosMark(Client &c, uint32_t seq, Window &w, const std::string &rectangle) {
    wire::DosMarkFact mark{0, 0, dos::kRows - 1, dos::kColumns - 1};
    if (!rectangle.empty()) {
        int top = 0, left = 0, bottom = 0, right = 0;
        char rest = 0;
        const bool read = std::sscanf(rectangle.c_str(), "%d %d %d %d %c", &top, &left, &bottom,
                                      &right, &rest) == 4;
        if (!read || top < 0 || left < 0 || top > bottom || left > right ||
            bottom >= dos::kRows || right >= dos::kColumns)
            return reply(c, seq,
                         wire::ErrorReply{0, "a mark is TOP LEFT BOTTOM RIGHT, rows 0 to 24 and "
                                             "columns 0 to 79 with the top left first, not '" +
                                                 rectangle + "'"});
        mark = {static_cast<uint8_t>(top), static_cast<uint8_t>(left),
                static_cast<uint8_t>(bottom), static_cast<uint8_t>(right)};
    }
    w.facts.dosMark.set(mark);
    screenWatchers_.changed();
    reply(c, seq, wire::ErrorReply{1, ""});
}

void Server::dosCopy(Client &c, uint32_t seq, Window &w) {
    if (!w.facts.dosMark)
        return reply(c, seq, wire::ErrorReply{0, "nothing is marked in '" + w.title +
                                                     "': choose Mark first"});
    const wire::DosMarkFact m = *w.facts.dosMark;
    // The marked rows, each without its trailing blanks, a CR LF after each but the last.
    std::string text;
    for (int row = m.top; row <= m.bottom; ++row) {
        std::string line;
        for (int column = m.left; column <= m.right; ++column) {
            const uint8_t ch = w.facts.dosScreen ? w.facts.dosScreen->character(row, column) : ' ';
            line += static_cast<char>(ch == 0 ? ' ' : ch);
        }
        line.erase(line.find_last_not_of(' ') + 1);
        text += (row > m.top ? "\r\n" : "") + line;
    }
    uint16_t box = w.hwnd;
    if (Client *owner = client(w.owner); owner && owner->dosBox) box = owner->dosBox;
    std::optional<DosKeyboards::Delivery> delivered;
    if (!dosKeyboards_.copy(box, text, {c.id, seq, false}, &delivered))
        return reply(c, seq, wire::ErrorReply{0, "'" + w.title + "' is copying already"});
    w.facts.dosMark = {};  // the mark ends with the copy, as WinOldAp's does
    screenWatchers_.changed();
    if (delivered)
        replyTo(delivered->reader.client, delivered->reader.seq,
                wire::DosKeys::Reply{std::move(delivered->keys), std::move(delivered->copy)});
    // The answer comes when the machine has put the text on the clipboard.
}

wire::ErrorReply Server::dosPaste(const Window &w) {
    auto it = clip_.formats().find(CF_TEXT);
    if (it == clip_.formats().end()) return {0, "the clipboard holds no text to paste"};
    std::vector<uint16_t> keys;
    bool lastReturn = false;
    for (uint8_t ch : heap_.bytes(it->second)) {
        if (ch == 0) break;
        if (ch == '\n' && lastReturn) continue;  // CR LF is one Enter
        lastReturn = ch == '\r';
        keys.push_back(wire::biosKeystrokeOf(ch));
    }
    return typeIntoDosWindow(w, keys);
}

wire::ErrorReply Server::typeIntoDosWindow(const Window &w, const std::vector<uint16_t> &keys) {
    // The keys go to the box the window shows: a program's in its prompt's box, the prompt's.
    uint16_t box = w.hwnd;
    if (Client *owner = client(w.owner); owner && owner->dosBox) box = owner->dosBox;
    if (!window(box) || !window(box)->visible)
        return {0, "'" + w.title + "' is a DOS machine without a window: it takes no keys"};
    std::optional<DosKeyboards::Delivery> delivered;
    if (!dosKeyboards_.type(box, keys, &delivered))
        return {0, "the keyboard of '" + w.title + "' holds " +
                       std::to_string(dosKeyboards_.held(box)) + " keys not yet read; " +
                       std::to_string(keys.size()) + " more do not fit in its " +
                       std::to_string(DosKeyboards::kMaxKeys)};
    if (delivered)
        replyTo(delivered->reader.client, delivered->reader.seq,
                wire::DosKeys::Reply{std::move(delivered->keys), std::move(delivered->copy)});
    return {1, ""};
}

}  // namespace session
