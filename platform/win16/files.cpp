// KERNEL's files and directories in DOS paths: the task's module file, the Windows and system
// directories, OpenFile and the _l calls. Paths are read on the session's drives, relative ones
// against the task's current drive and directory (where the session started it, when that
// lies on a drive), with DOS's names (8.3, any case, the aliases of longer host names).
#include <windows.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "drive_table.h"
#include "dos_names.h"
#include "files.h"
#include "task.h"

using w16::Task;

namespace w16 {

namespace {

// DOS's error codes, as OpenFile leaves them in nErrCode.
constexpr WORD kFileNotFound = 2, kPathNotFound = 3, kAccessDenied = 5, kInvalidDrive = 15;

dosfs::Drives &drives() {
    static dosfs::Drives table = [] {
        dosfs::Drives d;
        for (const auto &drive : Task::get().hello().drives)
            d.add(static_cast<char>(drive.letter), drive.root);
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd)) d.enter(cwd);
        return d;
    }();
    return table;
}

// A name as a DOS user means it: with a drive, or with a backslash.
bool hasDirectory(const std::string &name) {
    return name.find('\\') != std::string::npos || name.find(':') != std::string::npos;
}

WORD errorOf(int e) {
    switch (e) {
        case ENOENT: return kFileNotFound;
        case ENOTDIR: return kPathNotFound;
        default: return kAccessDenied;
    }
}

}  // namespace

std::string dosPathOf(const std::string &hostPath) {
    if (auto dos = drives().dosPathOf(hostPath)) return dos->text();
    return hostPath;
}

std::optional<std::string> hostFileOf(const std::string &name, bool willCreate, WORD *error) {
    WORD ignored = 0;
    if (!error) error = &ignored;
    // A host path (a program of the platform may pass one) stands as it is.
    if (!name.empty() && name[0] == '/') return name;
    // The task's own file, also where the session gave a program on no drive its path.
    if (const std::string &own = Task::get().hello().modulePath;
        !own.empty() && dosfs::upper(name) == own)
        return Task::get().exePath();
    if (drives().list().empty()) return name;  // no drives: the host's own names
    std::string why;
    auto found = drives().resolve(name, &why);
    if (!found) {
        *error = why == dosfs::kInvalidDrive ? kInvalidDrive : kPathNotFound;
        return std::nullopt;
    }
    if (!found->exists && !willCreate) {
        *error = kFileNotFound;
        return std::nullopt;
    }
    return found->host;
}

std::string profileFileOf(const std::string &name) {
    if (!hasDirectory(name)) return name;  // the Windows directory's, as the session keeps them
    return hostFileOf(name, true, nullptr).value_or(name);
}

}  // namespace w16

int FAR PASCAL GetModuleFileName(HANDLE, LPSTR lpFilename, int nSize) {
    // The session says where the task's file is on the drives (it gives one on no drive a
    // path on the system's drive).
    const std::string &own = Task::get().hello().modulePath;
    return w16::copyText(own.empty() ? w16::dosPathOf(Task::get().exePath()) : own, lpFilename,
                         nSize);
}

WORD FAR PASCAL GetWindowsDirectory(LPSTR lpBuffer, WORD nSize) {
    std::string dir = w16::dosPathOf(Task::get().hello().windowsDir);
    // Too small a buffer gets nothing, and the size it needs.
    if (dir.size() + 1 > nSize) return static_cast<WORD>(dir.size() + 1);
    return static_cast<WORD>(w16::copyText(dir, lpBuffer, nSize));
}

WORD FAR PASCAL GetSystemDirectory(LPSTR lpBuffer, WORD nSize) {
    std::string dir = w16::dosPathOf(Task::get().hello().systemDir);
    if (dir.size() + 1 > nSize) return static_cast<WORD>(dir.size() + 1);
    return static_cast<WORD>(w16::copyText(dir, lpBuffer, nSize));
}

namespace {

int openHost(const std::string &host, int flags) {
    return ::open(host.c_str(), flags | O_CLOEXEC, 0644);
}

int accessFlags(int mode) {
    switch (mode & 3) {
        case OF_WRITE: return O_WRONLY;
        case OF_READWRITE: return O_RDWR;
        default: return O_RDONLY;
    }
}

// Where OpenFile finds a name without a directory: the current directory, the Windows
// directory, the system directory, then the directories of PATH.
std::optional<std::string> searchFile(const std::string &name) {
    std::string why;
    if (auto found = w16::drives().resolve(name, &why); found && found->exists && !found->directory)
        return found->host;
    std::vector<std::string> dirs{Task::get().hello().windowsDir, Task::get().hello().systemDir};
    if (const char *path = std::getenv("PATH"))
        for (std::string rest = path; !rest.empty();) {
            auto colon = rest.find(':');
            dirs.push_back(rest.substr(0, colon));
            rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        }
    std::string want = dosfs::upper(name);
    for (const auto &dir : dirs) {
        if (dir.empty()) continue;
        for (const auto &e : dosfs::listDirectory(dir))
            if (!e.directory && (e.dosName == want || e.host == name)) return dir + "/" + e.host;
    }
    return std::nullopt;
}

}  // namespace

int FAR PASCAL OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, WORD wStyle) {
    OFSTRUCT ignored;
    OFSTRUCT *of = lpReOpenBuff ? lpReOpenBuff : &ignored;
    std::memset(of, 0, sizeof *of);
    of->cBytes = sizeof *of;
    of->fFixedDisk = 1;
    std::string name = w16::text(lpFileName);
    if (wStyle & OF_REOPEN) name = reinterpret_cast<const char *>(of->szPathName);
    bool create = (wStyle & OF_CREATE) != 0;
    WORD error = 0;
    std::optional<std::string> host;
    if (!create && !(wStyle & OF_PARSE) && !name.empty() && !w16::hasDirectory(name) &&
        name[0] != '/')
        host = searchFile(name);
    if (!host) host = w16::hostFileOf(name, create || (wStyle & OF_PARSE), &error);
    if (!host) {
        of->nErrCode = error;
        return -1;
    }
    w16::copyText(w16::dosPathOf(*host), reinterpret_cast<LPSTR>(of->szPathName),
                  sizeof of->szPathName);
    if (wStyle & OF_PARSE) return 0;
    if (wStyle & OF_DELETE) {
        if (::unlink(host->c_str()) != 0) {
            of->nErrCode = w16::errorOf(errno);
            return -1;
        }
        return 1;
    }
    int flags = create ? O_RDWR | O_CREAT | O_TRUNC : accessFlags(wStyle);
    int fd = openHost(*host, flags);
    if (fd < 0) {
        of->nErrCode = w16::errorOf(errno);
        return -1;
    }
    if (wStyle & OF_EXIST) ::close(fd);
    return fd;
}

int FAR PASCAL _lopen(LPCSTR lpPathName, int iReadWrite) {
    auto host = w16::hostFileOf(w16::text(lpPathName), false, nullptr);
    return host ? openHost(*host, accessFlags(iReadWrite)) : -1;
}

int FAR PASCAL _lcreat(LPCSTR lpPathName, int iAttribute) {
    auto host = w16::hostFileOf(w16::text(lpPathName), true, nullptr);
    // DOS's attributes (read-only, hidden, system) have no place on a host file.
    return host ? openHost(*host, O_RDWR | O_CREAT | O_TRUNC) : -1;
}

int FAR PASCAL _lclose(int hFile) {
    return ::close(hFile) == 0 ? 0 : -1;
}

WORD FAR PASCAL _lread(int hFile, LPSTR lpBuffer, WORD wBytes) {
    ssize_t n = ::read(hFile, lpBuffer, wBytes);
    return n < 0 ? static_cast<WORD>(-1) : static_cast<WORD>(n);
}

WORD FAR PASCAL _lwrite(int hFile, LPCSTR lpBuffer, WORD wBytes) {
    // Zero bytes cut the file where its pointer is, as DOS's write does.
    if (wBytes == 0) {
        off_t at = ::lseek(hFile, 0, SEEK_CUR);
        return at >= 0 && ::ftruncate(hFile, at) == 0 ? 0 : static_cast<WORD>(-1);
    }
    ssize_t n = ::write(hFile, lpBuffer, wBytes);
    return n < 0 ? static_cast<WORD>(-1) : static_cast<WORD>(n);
}

LONG FAR PASCAL _llseek(int hFile, LONG lOffset, int iOrigin) {
    int whence = iOrigin == 1 ? SEEK_CUR : iOrigin == 2 ? SEEK_END : SEEK_SET;
    off_t at = ::lseek(hFile, lOffset, whence);
    return at < 0 || at > 0x7FFFFFFF ? -1 : static_cast<LONG>(at);
}

// DlgDirList: the given path's directory becomes the current one, its pattern (*.* when it
// names none) is left in the caller's buffer, the list box gets the matching files of that directory by their
// DOS names in lower case, with [..] and [dir] for directories and [-c-] for drives as asked,
// and the static text the current directory. A path that is neither a pattern nor a directory,
// or a directory that is not there, changes nothing and gives FALSE.
int FAR PASCAL DlgDirList(HWND hDlg, LPSTR lpPath, int nIDListBox, int nIDStaticPath,
                          WORD wFiletype) {
    auto &d = w16::drives();
    if (d.list().empty()) return FALSE;
    std::string given = lpPath ? w16::text(lpPath) : "";
    std::string dir, pattern = given;
    size_t cut = given.find_last_of("\\:");
    if (cut != std::string::npos) {
        dir = given.substr(0, cut + 1);
        pattern = given.substr(cut + 1);
    }
    std::string why;
    if (!pattern.empty() && !dosfs::hasWildcards(pattern)) {
        // No pattern: the whole path must be a directory.
        auto whole = d.parse(given, &why);
        if (!whole || !d.hostDirectory(*whole)) return FALSE;
        dir = given;
        pattern.clear();
    }
    if (pattern.empty()) pattern = "*.*";
    if (!dir.empty()) {
        auto path = d.parse(dir, &why);
        if (!path || !d.hostDirectory(*path)) return FALSE;
        d.select(path->drive);
        d.setCurrentDir(*path);
    }
    if (lpPath) std::strcpy(lpPath, pattern.c_str());
    const dosfs::DosPath here = d.currentDir();
    if (nIDListBox) {
        SendDlgItemMessage(hDlg, nIDListBox, LB_RESETCONTENT, 0, 0L);
        auto add = [&](const std::string &s) {
            SendDlgItemMessage(hDlg, nIDListBox, LB_ADDSTRING, 0, s.c_str());
        };
        std::string host = d.hostDirectory(here).value_or("");
        for (const auto &e : dosfs::listDirectory(host)) {
            if (e.directory) {
                if (wFiletype & DDL_DIRECTORY) add("[" + dosfs::lower(e.dosName) + "]");
            } else if (!(wFiletype & DDL_EXCLUSIVE) && dosfs::wildcardMatch(pattern, e.dosName)) {
                add(dosfs::lower(e.dosName));
            }
        }
        if ((wFiletype & DDL_DIRECTORY) && !here.root()) add("[..]");
        if (wFiletype & DDL_DRIVES)
            for (const auto &[letter, root] : d.list())
                add(std::string("[-") + static_cast<char>(std::tolower(letter)) + "-]");
    }
    if (nIDStaticPath) SetDlgItemText(hDlg, nIDStaticPath, dosfs::lower(here.text()).c_str());
    return TRUE;
}

// DlgDirSelect: the list box's selection as a name to go on with: a directory as "name\", a
// drive as "c:" (both TRUE), a file as its name (FALSE).
BOOL FAR PASCAL DlgDirSelect(HWND hDlg, LPSTR lpString, int nIDListBox) {
    if (!lpString) return FALSE;
    lpString[0] = '\0';
    LONG sel = SendDlgItemMessage(hDlg, nIDListBox, LB_GETCURSEL, 0, 0L);
    if (sel < 0) return FALSE;
    char item[128] = {};
    SendDlgItemMessage(hDlg, nIDListBox, LB_GETTEXT, static_cast<WPARAM>(sel), item);
    std::string s = item;
    if (s.size() >= 5 && s.compare(0, 2, "[-") == 0) {
        std::strcpy(lpString, (std::string(1, s[2]) + ":").c_str());
        return TRUE;
    }
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') {
        std::strcpy(lpString, (s.substr(1, s.size() - 2) + "\\").c_str());
        return TRUE;
    }
    std::strcpy(lpString, s.c_str());
    return FALSE;
}
