#include "task.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "awake_wait.h"
#include "elf_file.h"
#include "own_path.h"
#include "unique_fd.h"

// A DOS machine links this library too, and has neither resources nor a module descriptor.
#pragma weak w16_resource_data
#pragma weak w16_resource_size

// The bounds of the program's writable data, from the linker: GetInstanceData reads within them.
extern "C" char __data_start[];
extern "C" char _end[];

namespace w16 {

// Never destroyed: the end of the process closes the connection and unmaps the global heap, so
// that its exit does not first hang up on the session, whose handling of it would run on the
// processor the exiting process is on.
Task &Task::get() {
    static Task *t = new Task;
    return *t;
}

Task::Task() : exePath_(common::ownExecutablePath()) {}

WNDPROC Task::procOf(HWND hwnd) const {
    auto it = procs_.find(hwnd);
    return it == procs_.end() ? nullptr : it->second;
}

std::vector<HWND> Task::windows() const {
    std::vector<HWND> out;
    for (auto &[h, p] : procs_) out.push_back(h);
    return out;
}

void Task::logFault(const std::string &text) {
    if (conn_.connected()) conn_.call(wire::Log{"fault", text});
}

bool Task::connectAndGreet(const std::string &dir, const wire::Hello &hello, std::string *error) {
    if (!conn_.connect(dir, error)) return false;
    auto r = conn_.call(hello, error);
    if (!r) {
        conn_.close();
        return false;
    }
    hello_ = *r;
    // A session that has no room for another task answers with none.
    if (!hello_.taskId) {
        refusedForRoom_ = true;
        *error = "the session has no room for another task";
        conn_.close();
        return false;
    }
    // The global heap's memory comes with the reply.
    common::UniqueFd fd(conn_.takeReceivedFd());
    struct stat st {};
    if (!fd || fstat(fd.get(), &st) < 0 || static_cast<uint64_t>(st.st_size) < heap::dataOffset()) {
        *error = !fd ? "the session sent no global heap"
                     : "the session's global heap has " + std::to_string(st.st_size) +
                           " bytes, too few for its tables";
        conn_.close();
        return false;
    }
    size_t size = static_cast<size_t>(st.st_size);
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    fd.reset();
    if (p == MAP_FAILED || static_cast<heap::Header *>(p)->magic != heap::kMagic) {
        *error = "the session's global heap cannot be mapped";
        if (p != MAP_FAILED) munmap(p, size);
        conn_.close();
        return false;
    }
    heap_ = static_cast<heap::Header *>(p);
    heapDataSize_ = size - heap::dataOffset();
    conn_.setEventHandler([this](wire::Op op, std::span<const uint8_t> pkt) { onEvent(op, pkt); });
    return true;
}

bool Task::joinAsTask(const std::string &dir, const std::string &token, std::string *error) {
    if (&w16_module_descriptor && &w16_module_descriptor_size) {
        auto d = parseDescriptor(
            std::string_view(w16_module_descriptor, w16_module_descriptor_size), error);
        if (!d) return false;
        module_ = *d;
    }
    if (&w16_resource_data && &w16_resource_size && w16_resource_size) {
        auto r = Resources::parse(std::span<const uint8_t>(w16_resource_data, w16_resource_size),
                                  error);
        if (!r) return false;
        resources_ = std::move(*r);
    }
    wire::Hello h;
    h.kind = wire::ClientKind::Task;
    h.token = token;
    h.pid = static_cast<uint32_t>(getpid());
    h.exePath = exePath_;
    return connectAndGreet(dir, h, error);
}

HWND Task::joinAsDos(const std::string &dir, const std::string &programName, std::string *error,
                     uint16_t box) {
    wire::Hello h;
    h.kind = wire::ClientKind::Dos;
    h.box = box;
    h.pid = static_cast<uint32_t>(getpid());
    h.exePath = exePath_;
    h.module = programName;
    h.waitsAwake = mayWaitAwake();
    h.cpu = static_cast<int16_t>(sched_getcpu());
    if (!connectAndGreet(dir, h, error)) return 0;
    dosMachine_ = true;
    if (h.waitsAwake && hello_.cpu >= 0)
        conn_.setBeforeWait([cpu = hello_.cpu](int fd) { waitAwake(fd, cpu); });
    return hello_.hwnd;
}

std::optional<uintptr_t> Task::exportAddress(const std::string &name) {
    if (!exportsRead_) {
        exportsRead_ = true;
        for (auto &e : module_.exports)
            if (auto a = findFunction(e)) exports_[e] = *a;
    }
    auto it = exports_.find(name);
    if (it == exports_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> Task::exportName(uintptr_t address) {
    for (auto &e : module_.exports)
        if (auto a = exportAddress(e); a && *a == address) return e;
    return std::nullopt;
}

void Task::onEvent(wire::Op op, std::span<const uint8_t> pkt) {
    ++traffic_;
    if (op == wire::Op::Sent) {
        auto s = wire::decode<wire::Sent>(pkt);
        if (!s) return;
        LONG result = 0;
        if (WNDPROC proc = procOf(s->hwnd))
            result = proc(s->hwnd, s->msg, s->wParam, s->lParam);
        else
            result = DefWindowProc(s->hwnd, s->msg, s->wParam, s->lParam);
        conn_.sendPacket(wire::encode(0, wire::SentResult{s->sendId, result}));
        return;
    }
    if (op == wire::Op::ReadData) {
        auto d = wire::decode<wire::ReadData>(pkt);
        if (!d) return;
        wire::DataResult r{d->readId, 0, {}};
        // The other instance reads at the same place in our data; it stays within it.
        size_t size = static_cast<size_t>(_end - __data_start);
        if (d->offset <= size && d->count <= size - d->offset) {
            r.ok = 1;
            r.bytes.assign(__data_start + d->offset, __data_start + d->offset + d->count);
        }
        conn_.sendPacket(wire::encode(0, r));
    }
}

int copyText(const std::string &s, LPSTR buf, int size) {
    if (!buf || size <= 0) return 0;
    size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
    std::memcpy(buf, s.data(), n);
    buf[n] = 0;
    return static_cast<int>(n);
}

}  // namespace w16

// GetInstanceData needs the offset of an address within the writable data.
namespace w16 {
std::optional<uint32_t> dataOffsetOf(const void *p) {
    auto a = reinterpret_cast<const char *>(p);
    if (a < __data_start || a >= _end) return std::nullopt;
    return static_cast<uint32_t>(a - __data_start);
}
}  // namespace w16
