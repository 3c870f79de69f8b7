// KERNEL's share of the session: global memory, atoms, profile files, WinExec, instance data.
#include <algorithm>

#include "program_search.h"
#include "profile.h"
#include "server.h"
#include "windows_constants.h"

namespace session {

// ---- Global memory ----

bool Server::allocFailsNext(const Client &c) const {
    return std::find(failAlloc_.begin(), failAlloc_.end(), upper(c.module)) != failAlloc_.end();
}

void Server::on(Client &c, uint32_t seq, const wire::GlobalAllocKept &r) {
    uint16_t h = takeKeptBlock(c, r.size);
    if (!h)
        return refuse(c, seq, "GlobalAllocKept of " + std::to_string(r.size) +
                                  " bytes, with no block kept for it that large");
    heap_.setFlags(h, r.flags);
    reply(c, seq, wire::HandleReply{h});
}

void Server::on(Client &c, uint32_t seq, const wire::GlobalAlloc &r) {
    if (c.kind == wire::ClientKind::Control) return refuse(c, seq, "GlobalAlloc from control");
    // A task that asks instead of taking the kept block gives it up: its room goes to this one.
    if (c.kind == wire::ClientKind::Task) freeKeptBlock(c);
    auto it = std::find(failAlloc_.begin(), failAlloc_.end(), upper(c.module));
    if (it != failAlloc_.end()) {
        failAlloc_.erase(it);
        log("fail", taskName(c) + ": GlobalAlloc of " + std::to_string(r.size) +
                        " bytes failed as asked");
        reply(c, seq, wire::HandleReply{0});
        return;
    }
    uint16_t h = heap_.alloc(r.size, r.flags, c.id);
    if (!h)
        log("memory", taskName(c) + ": GlobalAlloc of " + std::to_string(r.size) +
                          " bytes failed, " + heap_.lastError() + ": " +
                          std::to_string(heap_.used()) + " of " + std::to_string(heap_.limit()) +
                          " bytes in use");
    reply(c, seq, wire::HandleReply{h});
}

void Server::on(Client &c, uint32_t seq, const wire::GlobalFree &r) {
    auto *e = heap_.entry(r.h);
    std::string why;
    if (!e)
        why = "no such block";
    else if (e->clipboard)
        why = "the block belongs to the clipboard";
    else if (e->ownerTask != c.id && !(e->flags & GMEM_DDESHARE) && client(e->ownerTask))
        why = "the block belongs to another task and was not shared";
    if (!why.empty()) {
        log("fault", taskName(c) + ": invalid GlobalFree of " + hex4(r.h) + ": " + why);
        reply(c, seq, wire::HandleReply{r.h});
        return;
    }
    heap_.release(r.h);
    reply(c, seq, wire::HandleReply{0});
}

// ---- Atoms ----

void Server::on(Client &c, uint32_t seq, const wire::AddAtom &r) {
    reply(c, seq, wire::HandleReply{atoms_.add(r.name)});
}

void Server::on(Client &c, uint32_t seq, const wire::DeleteAtom &r) {
    if (atoms_.remove(r.atom) == AtomTable::Deleted::Unknown) {
        log("fault", taskName(c) + ": GlobalDeleteAtom of " + hex4(r.atom) + ", no such atom");
        return reply(c, seq, wire::HandleReply{r.atom});
    }
    reply(c, seq, wire::HandleReply{0});
}

void Server::on(Client &c, uint32_t seq, const wire::FindAtom &r) {
    reply(c, seq, wire::HandleReply{atoms_.find(r.name)});
}

void Server::on(Client &c, uint32_t seq, const wire::GetAtomName &r) {
    auto name = atoms_.name(r.atom);
    reply(c, seq, wire::GetAtomName::Reply{static_cast<uint8_t>(name ? 1 : 0), name.value_or("")});
}

// ---- Profile files ----

void Server::on(Client &c, uint32_t seq, const wire::GetProfileString &r) {
    std::string error;
    wire::GetProfileString::Reply out{r.def};
    if (auto f = profiles_.read(r.file, &error)) {
        if (auto v = f->get(r.section, r.key)) out.value = *v;
    } else {
        log("profile", error);
    }
    reply(c, seq, out);
}

void Server::on(Client &c, uint32_t seq, const wire::WriteProfileString &r) {
    std::string error;
    auto written = profiles_.write(r, &error);
    if (written == ProfileFiles::Written::BadValue) log("profile", taskName(c) + ": " + error);
    if (written == ProfileFiles::Written::Failed) log("profile", error);
    reply(c, seq, wire::BoolReply{written == ProfileFiles::Written::Yes});
}

// ---- WinExec ----

void Server::on(Client &c, uint32_t seq, const wire::WinExec &r) {
    if (c.kind == wire::ClientKind::Control) return refuse(c, seq, "WinExec from control");
    wire::WinExec::Reply out;
    out.h = programs_.winExec(r.cmdLine, r.show, taskName(c));
    if (spies_.any()) spyWinExec(c, r.cmdLine, out.h);
    reply(c, seq, out);
}

void Server::startPrograms() {
    // WIN.INI's load= programs come up as icons, run= programs normally, then the one named
    // on the command line.
    std::string error;
    if (auto f = profiles_.read("", &error)) {
        if (auto load = f->get("windows", "load"))
            for (auto &w : splitWords(*load)) programs_.queue(w, SW_SHOWMINNOACTIVE, "start (load=)");
        if (auto run = f->get("windows", "run"))
            for (auto &w : splitWords(*run)) programs_.queue(w, SW_SHOWNORMAL, "start (run=)");
    }
    if (!opts_.program.empty()) {
        std::string line;
        for (auto &w : opts_.program) line += (line.empty() ? "" : " ") + w;
        programs_.queue(line, SW_SHOWNORMAL, "start");
    }
    startNext();
}

// Windows 3.0 runs a new task until it first yields before WinExec returns, so a program
// started after another sees its windows. The programs of the start run one after the other
// in the same way: the next when every task has reached its first wait or ended.
void Server::startNext() {
    programs_.startNext([this] { return tasksReachedTheirLoop(); });
}

// Whether every task has reached its first wait for a message (or ended).
bool Server::tasksReachedTheirLoop() const {
    for (auto &[id, c] : clients_) {
        if (c->dead || !c->hello || c->kind != wire::ClientKind::Task) continue;
        const TaskQueue *q = engine_.find(id);
        if (q && q->frames.empty() && !q->waitedOnce) return false;
    }
    return true;
}

// ---- Instance data ----

void Server::on(Client &c, uint32_t seq, const wire::GetInstanceData &r) {
    Client *target = nullptr;
    for (auto &[id, o] : clients_)
        if (!o->dead && o->kind == wire::ClientKind::Task && o->hInstance == r.hInstance)
            target = o.get();
    if (!target || target->exePath != c.exePath) {
        log("kernel", taskName(c) + ": GetInstanceData of " + hex4(r.hInstance) +
                          (target ? ", an instance of another program" : ", no such instance"));
        return reply(c, seq, wire::GetInstanceData::Reply{});
    }
    uint32_t cid = c.id;
    std::string what = taskName(c) + ": GetInstanceData of " + std::to_string(r.count) +
                       " bytes at " + std::to_string(r.offset) + " of " + hex4(r.hInstance);
    engine_.readFor(c, seq, *target, r.offset, r.count, [this, cid, what](Frame &f) {
        // The other instance checks the range against its own data.
        if (!f.result) log("refused", what + ", outside its data");
        replyTo(cid, f.seq, wire::GetInstanceData::Reply{static_cast<uint8_t>(f.result), f.bytes});
    });
}

}  // namespace session
