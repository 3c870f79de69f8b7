#include "directory_names.h"

#include <dirent.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "text_helpers.h"

namespace session {

namespace {

uint64_t hashOf(const std::string &s) {
    return std::hash<std::string>{}(s);
}

bool contains(const std::vector<uint64_t> &sorted, uint64_t h) {
    return std::binary_search(sorted.begin(), sorted.end(), h);
}

// A file system whose every change the kernel sees, and so tells: not one a network or a user
// space server may change behind it.
bool local(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case EXT4_SUPER_MAGIC:  // also ext2 and ext3
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case F2FS_SUPER_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

// Whatever adds, removes or renames an entry, or changes the directory itself.
constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

DirectoryNames::DirectoryNames() : inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

void DirectoryNames::takeChanges() {
    alignas(inotify_event) char buf[4096];
    for (;;) {
        ssize_t n = ::read(inotify_.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buf + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                // Changes were lost: nothing known can be trusted.
                for (auto &[dir, l] : listings_) inotify_rm_watch(inotify_.get(), l.watch);
                listings_.clear();
                continue;
            }
            // Every path to the directory (a symbolic link makes two) is read again.
            bool watched = false;
            std::erase_if(listings_, [&](const auto &p) {
                return p.second.watch == e->wd && (watched = true);
            });
            if (watched && !(e->mask & IN_IGNORED)) inotify_rm_watch(inotify_.get(), e->wd);
        }
    }
}

void DirectoryNames::unwatch(int watch) {
    // Not when another path to the directory (a symbolic link) shares the watch.
    bool shared = std::any_of(listings_.begin(), listings_.end(),
                              [watch](const auto &p) { return p.second.watch == watch; });
    if (!shared) inotify_rm_watch(inotify_.get(), watch);
}

DirectoryNames::Listing *DirectoryNames::listing(const std::string &dir) {
    if (auto it = listings_.find(dir); it != listings_.end())
        return it->second.watch < 0 ? nullptr : &it->second;
    if (!inotify_ || listings_.size() >= kMaxDirectories) return nullptr;
    // Watched before it is read: a change while it is read is seen by the next search.
    int watch = inotify_add_watch(inotify_.get(), dir.c_str(), kChanges);
    if (watch < 0) return nullptr;
    DIR *d = opendir(dir.c_str());
    bool here = d && local(dirfd(d));
    if (!here) {
        unwatch(watch);
        if (!d) return nullptr;
        closedir(d);
        // Kept as one that is always asked about.
        listings_.emplace(dir, Listing{});
        return nullptr;
    }
    Listing l;
    l.watch = watch;
    while (dirent *e = readdir(d)) {
        l.exact.push_back(hashOf(e->d_name));
        l.folded.push_back(hashOf(common::upper(e->d_name)));
        if (l.exact.size() > kMaxNames) break;
    }
    closedir(d);
    if (l.exact.size() > kMaxNames) {
        // Too large to keep in memory: always asked about, as one that does not tell changes.
        unwatch(watch);
        listings_.emplace(dir, Listing{});
        return nullptr;
    }
    std::sort(l.exact.begin(), l.exact.end());
    std::sort(l.folded.begin(), l.folded.end());
    return &listings_.emplace(dir, std::move(l)).first->second;
}

std::optional<bool> DirectoryNames::mayHold(const std::string &dir, const std::string &name,
                                            bool anyCase) {
    Listing *l = listing(dir);
    if (!l) return std::nullopt;
    return anyCase ? contains(l->folded, hashOf(common::upper(name)))
                   : contains(l->exact, hashOf(name));
}

}  // namespace session
