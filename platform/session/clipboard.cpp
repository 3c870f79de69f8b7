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
    wire::OpenClipboard::Reply out;
    out.ok = clip_.open(c.id, r.hwnd);
    if (out.ok) heldNow(c, r.hwnd, out);
    // A block kept for what the caller puts on the clipboard: a DOS machine writes its set in
    // place, a task's GlobalAlloc takes it, and neither waits, as neither can fail then.
    if (out.ok && !c.keptBlock && !allocFailsNext(c))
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
    if (!clip_.close(c.id, &changed)) return reply(c, seq, wire::BoolReply{0});
    if (!changed || !window(clip_.viewer())) return reply(c, seq, wire::BoolReply{1});
    // The viewers learn of the change inside the close: it returns when the first viewer's
    // WM_DRAWCLIPBOARD has returned, so whatever the chain adds is there when the closer goes on.
    uint32_t cid = c.id;
    engine_.sendFor(
        c, seq, clip_.viewer(), WM_DRAWCLIPBOARD, 0, 0,
        [this, cid](Frame &f) { replyTo(cid, f.seq, wire::BoolReply{1}); },
        wire::bodyOf(wire::BoolReply{1}));
}

void Server::on(Client &c, uint32_t seq, const wire::EmptyClipboard &) {
    if (!clip_.isOpener(c.id)) return reply(c, seq, wire::BoolReply{0});
    uint32_t cid = c.id;
    auto finish = [this, cid](Frame &f) {
        clip_.empty();
        replyTo(cid, f.seq, wire::BoolReply{1});
    };
    if (!window(clip_.owner())) return MessageEngine::finishNow(seq, finish);
    engine_.sendFor(c, seq, clip_.owner(), WM_DESTROYCLIPBOARD, 0, 0, finish);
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
    engine_.sendFor(c, seq, r.hwnd, WM_DRAWCLIPBOARD, 0, 0,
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
    if (!first) return MessageEngine::finishNow(seq, finish);
    engine_.sendFor(c, seq, first, WM_CHANGECBCHAIN, r.hwnd, static_cast<int32_t>(r.next), finish);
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

void Server::on(Client &c, uint32_t seq, const wire::GetClipboardFormatName &r) {
    reply(c, seq, wire::GetClipboardFormatName::Reply{clip_.registeredName(r.format)});
}

}  // namespace session
