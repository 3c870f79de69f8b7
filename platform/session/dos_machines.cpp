// DOS machines' calls: carried out by WinOldAp, a Windows task, so only while no other Windows
// task runs, and in the DOS machines' turns (dos_turns.h).
#include "server.h"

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
