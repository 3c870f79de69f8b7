// The clipboard and its viewer chain.
#include <cstring>

#include "clipboard_formats.h"
#include "server.h"
#include "windows_constants.h"

namespace session {

bool Server::isOpener(const Client &c) const { return clip_.openerClient == c.id; }

std::string Server::formatName(uint16_t format) const {
    if (const char *standard = wire::standardFormatName(format)) return standard;
    for (auto &[name, f] : clip_.formats)
        if (f == format) return name;
    if (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST) return "private " + hex4(format);
    return hex4(format);
}

void Server::on(Client &c, uint32_t seq, const wire::OpenClipboard &r) {
    if (c.kind == wire::ClientKind::Control) return refuse(c, seq, "OpenClipboard from control");
    if (r.hwnd && (!window(r.hwnd)))
        return refuse(c, seq, "OpenClipboard for " + hex4(r.hwnd) + ", no such window");
    if (clip_.openerClient) {
        reply(c, seq, wire::BoolReply{0});
        return;
    }
    clip_.openerClient = c.id;
    clip_.openerHwnd = r.hwnd;
    reply(c, seq, wire::BoolReply{1});
}

void Server::on(Client &c, uint32_t seq, const wire::CloseClipboard &) {
    if (!isOpener(c)) {
        reply(c, seq, wire::BoolReply{0});
        return;
    }
    clip_.openerClient = 0;
    clip_.openerHwnd = 0;
    bool changed = clip_.changed;
    clip_.changed = false;
    if (!changed || !window(clip_.viewer)) {
        reply(c, seq, wire::BoolReply{1});
        return;
    }
    // The viewers learn of the change inside the close: it returns when the first viewer's
    // WM_DRAWCLIPBOARD has returned, so whatever the chain adds is there when the closer goes on.
    uint32_t cid = c.id;
    sendFor(c, seq, clip_.viewer, WM_DRAWCLIPBOARD, 0, 0,
            [this, cid](Frame &f) { replyTo(cid, f.seq, wire::BoolReply{1}); });
}

void Server::on(Client &c, uint32_t seq, const wire::EmptyClipboard &) {
    if (!isOpener(c)) {
        reply(c, seq, wire::BoolReply{0});
        return;
    }
    uint32_t cid = c.id;
    auto finish = [this, cid](Frame &f) {
        for (auto &[format, h] : clip_.data) heap_.release(h);
        clip_.data.clear();
        clip_.owner = clip_.openerHwnd;
        clip_.changed = true;
        replyTo(cid, f.seq, wire::BoolReply{1});
    };
    if (window(clip_.owner)) {
        sendFor(c, seq, clip_.owner, WM_DESTROYCLIPBOARD, 0, 0, finish);
    } else {
        Frame f;
        f.seq = seq;
        finish(f);
    }
}

void Server::putOnClipboard(Client &c, uint32_t seq, uint16_t format, uint16_t hmem) {
    auto *e = heap_.entry(hmem);
    if (!e) return refuse(c, seq, "SetClipboardData with " + hex4(hmem) + ", no such block");
    if (e->clipboard) {
        bool same = false;
        for (auto &[f, h] : clip_.data)
            if (h == hmem && f == format) same = true;
        if (!same) return refuse(c, seq, "SetClipboardData with a block the clipboard holds");
    }
    auto old = clip_.data.find(format);
    if (old != clip_.data.end() && old->second != hmem) heap_.release(old->second);
    e->clipboard = 1;
    clip_.data[format] = hmem;
    clip_.changed = true;
    reply(c, seq, wire::HandleReply{hmem});
}

void Server::on(Client &c, uint32_t seq, const wire::SetClipboardData &r) {
    if (!isOpener(c)) {
        reply(c, seq, wire::HandleReply{0});
        return;
    }
    putOnClipboard(c, seq, r.format, r.hmem);
}

void Server::on(Client &c, uint32_t seq, const wire::SetClipboardBytes &r) {
    if (!isOpener(c)) {
        reply(c, seq, wire::HandleReply{0});
        return;
    }
    // Exactly the bytes given: the DOS side declares the size, and nothing is added.
    uint16_t h = heap_.alloc(static_cast<uint32_t>(r.bytes.size()), GMEM_MOVEABLE | GMEM_DDESHARE, c.id);
    if (!h) {
        log("memory", taskName(c) + ": no room for " + std::to_string(r.bytes.size()) +
                          " bytes of clipboard data");
        reply(c, seq, wire::HandleReply{0});
        return;
    }
    // An empty request is a block of no bytes: nothing to copy (and no source to copy from).
    if (!r.bytes.empty())
        std::memcpy(heap_.data() + heap_.entry(h)->offset, r.bytes.data(), r.bytes.size());
    putOnClipboard(c, seq, r.format, h);
}

void Server::on(Client &c, uint32_t seq, const wire::GetClipboardData &r) {
    uint16_t h = 0;
    if (isOpener(c))
        if (auto it = clip_.data.find(r.format); it != clip_.data.end()) h = it->second;
    reply(c, seq, wire::HandleReply{h});
}

void Server::on(Client &c, uint32_t seq, const wire::GetClipboardOwner &) {
    reply(c, seq, wire::HandleReply{static_cast<uint16_t>(window(clip_.owner) ? clip_.owner : 0)});
}

void Server::on(Client &c, uint32_t seq, const wire::SetClipboardViewer &r) {
    if (!window(r.hwnd))
        return refuse(c, seq, "SetClipboardViewer for " + hex4(r.hwnd) + ", no such window");
    uint16_t prev = window(clip_.viewer) ? clip_.viewer : 0;
    clip_.viewer = r.hwnd;
    uint32_t cid = c.id;
    sendFor(c, seq, r.hwnd, WM_DRAWCLIPBOARD, 0, 0,
            [this, cid, prev](Frame &f) { replyTo(cid, f.seq, wire::HandleReply{prev}); });
}

void Server::on(Client &c, uint32_t seq, const wire::ChangeClipboardChain &r) {
    uint16_t first = window(clip_.viewer) ? clip_.viewer : 0;
    uint32_t cid = c.id;
    auto finish = [this, cid, r](Frame &f) {
        if (clip_.viewer == r.hwnd) clip_.viewer = r.next;
        replyTo(cid, f.seq, wire::BoolReply{1});
    };
    if (!first) {
        Frame f;
        f.seq = seq;
        finish(f);
        return;
    }
    sendFor(c, seq, first, WM_CHANGECBCHAIN, r.hwnd, static_cast<int32_t>(r.next), finish);
}

void Server::on(Client &c, uint32_t seq, const wire::RegisterClipboardFormat &r) {
    if (r.name.empty()) {
        reply(c, seq, wire::HandleReply{0});
        return;
    }
    std::string key = upper(r.name);
    auto it = clip_.formats.find(key);
    if (it == clip_.formats.end()) {
        if (clip_.nextFormat == 0) {
            reply(c, seq, wire::HandleReply{0});
            return;
        }
        it = clip_.formats.emplace(key, clip_.nextFormat).first;
        clip_.nextFormat = static_cast<uint16_t>(clip_.nextFormat + 1);
    }
    reply(c, seq, wire::HandleReply{it->second});
}

void Server::clipboardWindowGone(uint16_t hwnd) {
    if (clip_.viewer == hwnd) clip_.viewer = 0;
    if (clip_.owner == hwnd) clip_.owner = 0;
    if (clip_.openerHwnd == hwnd && clip_.openerClient) {
        clip_.openerClient = 0;
        clip_.openerHwnd = 0;
        clip_.changed = false;
    }
}

void Server::clipboardClientGone(Client &c) {
    if (clip_.openerClient == c.id) {
        clip_.openerClient = 0;
        clip_.openerHwnd = 0;
        clip_.changed = false;
    }
}

}  // namespace session
