// The clipboard requests: checked here, carried out by the clipboard's state, with the
// messages its rules call for sent on the caller's behalf.
#include <utility>

#include "server.h"
#include "windows_constants.h"

namespace session {

void Server::on(Client &c, uint32_t seq, const wire::OpenClipboard &r) {
    if (c.kind == wire::ClientKind::Control) return refuse(c, seq, "OpenClipboard from control");
    if (r.hwnd && (!window(r.hwnd)))
        return refuse(c, seq, "OpenClipboard for " + hex4(r.hwnd) + ", no such window");
    // The clipboard kept for a viewer that was told of a change is given up for another once
    // the viewer has run as long as a task may before a DOS machine's call is carried out
    // (such a call comes only then), unless the viewer has taken it for its open.
    constexpr uint32_t kBoundMs = std::chrono::milliseconds(DosTurns::kTaskBound).count();
    // Kept for a DOS machine, it is given up at once: the machine's open comes whenever it comes.
    settleDosKeeping(c.id);
    if (uint32_t viewer = clip_.keptFor();
        viewer && viewer != c.id &&
        (c.kind == wire::ClientKind::Dos || now() - clip_.keptSince() >= kBoundMs))
        clip_.giveUpKeeping();
    wire::OpenClipboard::Reply out;
    out.ok = clip_.open(c.id, r.hwnd);
    if (out.ok) heldNow(c, r.hwnd, out);
    // A block an offer kept for this open is not held by an open that failed.
    if (!out.ok) freeKeptBlock(c);
    // A block kept for what the caller puts on the clipboard: a DOS machine writes its set in
    // place, a task's GlobalAlloc takes it, and neither waits, as neither can fail then. An open
    // sent without waiting (the one a viewer was offered) could not learn of one.
    bool posted = seq && seq == c.unanswered;
    if (out.ok && !posted && !c.keptBlock && !allocFailsNext(c))
        c.keptBlock = heap_.alloc(wire::kKeptBlockBytes, GMEM_MOVEABLE, c.id);
    if (out.ok) out.kept = c.keptBlock;
    reply(c, seq, out);
}

void Server::heldNow(const Client &c, uint16_t hwnd, wire::OpenClipboard::Reply &out) {
    for (auto [format, h] : clip_.formats()) out.held.push_back({format, h});
    // What an empty would send: nothing to a gone owner, nor to a DOS machine's window while the
    // machine is not inside a call (its next call waits behind the empty).
    out.quietEmpty =
        !window(clip_.owner()) || (c.kind == wire::ClientKind::Dos && clip_.owner() == hwnd);
}

std::vector<uint8_t> Server::offerOpen(Client &c, uint16_t hwnd, bool withBlock) {
    // An offer to a task goes with a message that sets the task running, before which the
    // clipboard kept for a DOS machine is given up.
    if (c.kind == wire::ClientKind::Task) settleDosKeeping(0);
    if (clip_.isOpen() || clip_.keptFor()) return {};
    // A DOS machine's open is carried out while no Windows task runs and the turn is the
    // machine's; the keeping for it is given up once either changes (settleDosKeeping).
    if (c.kind == wire::ClientKind::Dos
            ? windowsTaskRuns() || !dosTurns_.wouldAdmit(c.id, Steady::now())
            : c.kind != wire::ClientKind::Task)
        return {};
    clip_.keepFor(c.id, now());
    wire::OpenClipboard::Reply out;
    out.ok = 1;
    heldNow(c, hwnd, out);
    // With the block an open keeps, for an offer after which the task is about to put something
    // there: its GlobalAlloc then need not wait either. Good for the next request alone, as the
    // offer is: any other gives it back (handlePacket).
    if (withBlock && !allocFailsNext(c)) {
        if (!c.keptBlock) c.keptBlock = heap_.alloc(wire::kKeptBlockBytes, GMEM_MOVEABLE, c.id);
        out.kept = c.keptBlock;
        c.keptOffered = c.keptBlock != 0;
    }
    return wire::bodyOf(out);
}

uint16_t Server::takeKeptBlock(Client &c, uint32_t size) {
    uint16_t h = std::exchange(c.keptBlock, 0);
    if (!h || heap_.shrink(h, size)) return h;
    heap_.release(h);
    return 0;
}

void Server::freeKeptBlock(Client &c) {
    if (uint16_t h = std::exchange(c.keptBlock, 0)) heap_.release(h);
}

void Server::on(Client &c, uint32_t seq, const wire::SetClipboardBlock &r) {
    if (!clip_.isOpener(c.id)) return reply(c, seq, wire::HandleReply{0});
    uint16_t h = takeKeptBlock(c, r.size);
    if (!h)
        return refuse(c, seq, "SetClipboardBlock of " + std::to_string(r.size) +
                                  " bytes, with no block kept for it that large");
    heap_.setFlags(h, GMEM_MOVEABLE | GMEM_DDESHARE);  // as every DOS machine's set is
    putOnClipboard(c, seq, r.format, h);
}

void Server::on(Client &c, uint32_t seq, const wire::CloseClipboard &) {
    freeKeptBlock(c);
    bool changed = false;
    if (!clip_.close(c.id, &changed)) return reply(c, seq, wire::CloseClipboard::Reply{0, {}});
    if (!changed || !window(clip_.viewer())) return reply(c, seq, closed(c, seq));
    // The viewers learn of the change inside the close: it returns when the first viewer's
    // WM_DRAWCLIPBOARD has returned, so whatever the chain adds is there when the closer goes on.
    uint32_t cid = c.id;
    sendFor(
        c, seq, clip_.viewer(), WM_DRAWCLIPBOARD, 0, 0,
        [this, cid](Frame &f) {
            if (Client *closer = client(cid)) reply(*closer, f.seq, closed(*closer, f.seq));
        },
        wire::bodyOf(wire::CloseClipboard::Reply{1, {}}));
}

// The answer to a close that succeeded. A DOS machine that waited for it is offered its next
// open: one that reads what its close set off (a reply put there inside the close) opens
// without waiting, unless a Windows task or another machine goes first.
wire::CloseClipboard::Reply Server::closed(Client &c, uint32_t seq) {
    wire::CloseClipboard::Reply out{1, {}};
    if (c.kind == wire::ClientKind::Dos && seq && seq != c.unanswered)
        out.opened = offerOpen(c, c.dosWindow);
    return out;
}

void Server::on(Client &c, uint32_t seq, const wire::EmptyClipboard &) {
    if (!clip_.isOpener(c.id)) return reply(c, seq, wire::BoolReply{0});
    uint32_t cid = c.id;
    auto finish = [this, cid](Frame &f) {
        clip_.empty();
        replyTo(cid, f.seq, wire::BoolReply{1});
    };
    if (!window(clip_.owner())) return finishNow(seq, finish);
    sendFor(c, seq, clip_.owner(), WM_DESTROYCLIPBOARD, 0, 0, finish);
}

void Server::putOnClipboard(Client &c, uint32_t seq, uint16_t format, uint16_t hmem) {
    switch (clip_.put(format, hmem)) {
        case ClipboardState::Put::NoSuchBlock:
            return refuse(c, seq, "SetClipboardData with " + hex4(hmem) + ", no such block");
        case ClipboardState::Put::HeldForAnotherFormat:
            return refuse(c, seq, "SetClipboardData with a block the clipboard holds");
        case ClipboardState::Put::Ok:
            return reply(c, seq, wire::HandleReply{hmem});
    }
}

void Server::on(Client &c, uint32_t seq, const wire::SetClipboardData &r) {
    if (!clip_.isOpener(c.id)) return reply(c, seq, wire::HandleReply{0});
    putOnClipboard(c, seq, r.format, r.hmem);
}

void Server::on(Client &c, uint32_t seq, const wire::SetClipboardBytes &r) {
    if (!clip_.isOpener(c.id)) return reply(c, seq, wire::HandleReply{0});
    // Its sender did not write into the kept block: its room goes to this set.
    freeKeptBlock(c);
    uint16_t h = clip_.copyIn(c.id, r.bytes);
    if (!h) {
        log("memory", taskName(c) + ": no room for " + std::to_string(r.bytes.size()) +
                          " bytes of clipboard data");
        return reply(c, seq, wire::HandleReply{0});
    }
    putOnClipboard(c, seq, r.format, h);
}

void Server::on(Client &c, uint32_t seq, const wire::GetClipboardData &r) {
    reply(c, seq, wire::HandleReply{clip_.isOpener(c.id) ? clip_.data(r.format) : uint16_t(0)});
}

void Server::on(Client &c, uint32_t seq, const wire::GetClipboardOwner &) {
    reply(c, seq, wire::HandleReply{existing(clip_.owner())});
}

void Server::on(Client &c, uint32_t seq, const wire::SetClipboardViewer &r) {
    if (!window(r.hwnd))
        return refuse(c, seq, "SetClipboardViewer for " + hex4(r.hwnd) + ", no such window");
    uint16_t prev = existing(clip_.viewer());
    clip_.setViewer(r.hwnd);
    uint32_t cid = c.id;
    sendFor(c, seq, r.hwnd, WM_DRAWCLIPBOARD, 0, 0,
            [this, cid, prev](Frame &f) { replyTo(cid, f.seq, wire::HandleReply{prev}); });
}

void Server::on(Client &c, uint32_t seq, const wire::ChangeClipboardChain &r) {
    if (!window(r.hwnd))
        return refuse(c, seq, "ChangeClipboardChain for " + hex4(r.hwnd) + ", no such window");
    uint16_t first = existing(clip_.viewer());
    uint32_t cid = c.id;
    auto finish = [this, cid, r](Frame &f) {
        clip_.leaveChain(r.hwnd, r.next);
        replyTo(cid, f.seq, wire::BoolReply{1});
    };
    if (!first) return finishNow(seq, finish);
    sendFor(c, seq, first, WM_CHANGECBCHAIN, r.hwnd, static_cast<int32_t>(r.next), finish);
}

void Server::on(Client &c, uint32_t seq, const wire::ClipboardFormats &) {
    reply(c, seq, wire::ClipboardFormats::Reply{clip_.formatOrder(), clip_.isOpener(c.id)});
}

void Server::on(Client &c, uint32_t seq, const wire::GetClipboardViewer &) {
    reply(c, seq, wire::HandleReply{existing(clip_.viewer())});
}

void Server::on(Client &c, uint32_t seq, const wire::RegisterClipboardFormat &r) {
    reply(c, seq, wire::HandleReply{clip_.registerFormat(r.name)});
}

}  // namespace session
