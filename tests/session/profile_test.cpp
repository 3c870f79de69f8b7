#include "profile.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "profiles.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using profile::File;

namespace {

// Several tests share this text, and each oddity in it backs a row of the lookup table: an entry
// before any section, blanks around names and values, a commented-out entry, a duplicate key,
// lines without a key or an equals sign, text after a section header, and a section that appears
// twice.
const char kWinIni[] =
    "; leading comment\r\n"
    "orphan=before any section\r\n"
    "[Windows]\r\n"
    "Load = notepad.exe  \r\n"
    "run=\r\n"
    "  Device=\t HP LaserJet,PCL,LPT1:   \r\n"
    ";spooler=no\r\n"
    "spooler = yes\r\n"
    "SPOOLER = second\r\n"
    "junk line without equals\r\n"
    "= no key\r\n"
    "\r\n"
    "[ Ports ] trailing text\r\n"
    "COM1:=9600,n,8,1\r\n"
    "[windows]\r\n"
    "hidden=only in the second appearance\r\n"
    "[Empty]\r\n";

struct Lookup {
    const char *section;
    const char *key;
    // Holds nullopt when the key must not be found, which differs from a key that is present with
    // an empty value, such as "run=".
    std::optional<std::string> want;
};

// Lookups ignore case and surrounding blanks in both names, and the first match wins: "spooler"
// gives "yes", not "second". Only the first appearance of a section is searched, so "hidden" in
// the later [windows] is not found.
TEST(ProfileLookup, Table) {
    const Lookup cases[] = {
        {"windows", "load", "notepad.exe"},
        {"WINDOWS", "LOAD", "notepad.exe"},
        {"  Windows\t", " Load ", "notepad.exe"},
        {"windows", "run", ""},
        {"windows", "device", "HP LaserJet,PCL,LPT1:"},
        {"windows", ";spooler", std::nullopt},
        {"windows", "spooler", "yes"},
        {"windows", "junk line without equals", std::nullopt},
        {"windows", "", std::nullopt},
        {"windows", "orphan", std::nullopt},
        {"", "orphan", std::nullopt},
        {"ports", "com1:", "9600,n,8,1"},
        {"windows", "hidden", std::nullopt},
        {"empty", "load", std::nullopt},
        {"missing", "load", std::nullopt},
        {"windows", "missing", std::nullopt},
    };
    File f = File::parse(kWinIni);
    for (const Lookup &c : cases)
        EXPECT_EQ(f.get(c.section, c.key), c.want) << "[" << c.section << "] " << c.key;
    // Keys come in file order with the spelling of the file; SPOOLER is left out because it
    // repeats spooler in another case.
    EXPECT_EQ(f.keys("WINDOWS"), (std::vector<std::string>{"Load", "run", "Device", "spooler"}));
    EXPECT_TRUE(f.keys("empty").empty());
    EXPECT_TRUE(f.keys("missing").empty());
}

TEST(ProfileLookup, ValuesAreBytes) {
    // The s suffix keeps the NUL inside the text; a plain literal converted to std::string would
    // end there. The value is five bytes long: E9, t, E9, NUL, x.
    std::string text = "[a]\nk=\xE9t\xE9\0x\n"s;
    File f = File::parse(text);
    EXPECT_EQ(f.get("a", "k"), "\xE9t\xE9\0x"s);
}

// Parsing must lose nothing, whether line endings are mixed, missing or a lone CR, because text()
// is what an edited file is compared by and every untouched line has to come out as it went in.
TEST(ProfileParse, TextRoundTripsByteForByte) {
    const std::string inputs[] = {
        "",   "\r\n",      "\n\n",      "no line ending", "[a]\r\nx=1",         "a\r\nb\nc",
        "\r", "x=1\r\r\n", "[a\r\n]\n", "\0[\0]\0=\0\n"s, std::string(kWinIni),
    };
    for (const std::string &in : inputs) EXPECT_EQ(File::parse(in).text(), in);
}

TEST(ProfileWrite, ReplacingAValueChangesOnlyItsLine) {
    File f = File::parse(kWinIni);
    ASSERT_TRUE(f.set("windows", "LOAD", "clock.exe"));
    std::string want = kWinIni;
    std::string old = "Load = notepad.exe  \r\n";
    // The changed line is rebuilt as key, equals sign and value: the file's spelling "Load" stays
    // although the caller passed "LOAD", while the blanks around the equals sign and after the old
    // value go.
    want.replace(want.find(old), old.size(), "Load=clock.exe\r\n");
    EXPECT_EQ(f.text(), want);
}

// One call of set(): the whole file before it, the three arguments, and the whole file expected
// after it.
struct Edit {
    const char *name;
    std::string in;
    const char *section, *key, *value;
    std::string want;
};

TEST(ProfileWrite, SetTable) {
    // A new key goes right after the section's last entry, so comments and blank lines that lead
    // up to the next section stay next to it. New lines take the file's own line ending, or CRLF
    // if it has none. A new section is set off by one blank line, which is not doubled when the
    // file already ends with one: "[b]\ny=2" first gets its missing LF, then a blank line, then
    // "[a]".
    const Edit cases[] = {
        {"new key before trailing comment and blank",
         "[a]\r\nx=1\r\n; about b\r\n\r\n[b]\r\ny=2\r\n", "a", "z", "3",
         "[a]\r\nx=1\r\nz=3\r\n; about b\r\n\r\n[b]\r\ny=2\r\n"},
        {"new key before trailing blanks at end of file", "[a]\r\nx=1\r\n\r\n\r\n", "a", "z", "3",
         "[a]\r\nx=1\r\nz=3\r\n\r\n\r\n"},
        {"new key in a section without entries", "[a]\r\n; c\r\n\r\n[b]\r\n", "A", "Z", "3",
         "[a]\r\nZ=3\r\n; c\r\n\r\n[b]\r\n"},
        {"LF file keeps LF", "[a]\nx=1\n", "a", "z", "3", "[a]\nx=1\nz=3\n"},
        {"missing final newline is ended first", "[a]\nx=1", "a", "z", "3", "[a]\nx=1\nz=3\n"},
        {"file without any line ending uses CRLF", "[a]", "a", "z", "3", "[a]\r\nz=3\r\n"},
        {"lone CR at the end gets its LF", "[a]\r\nx=1\r", "a", "z", "3", "[a]\r\nx=1\r\nz=3\r\n"},
        {"new section in an empty file", "", "a", "z", "3", "[a]\r\nz=3\r\n"},
        {"new section after an unended LF file", "[b]\ny=2", "a", "z", "3",
         "[b]\ny=2\n\n[a]\nz=3\n"},
        {"new section after a final blank line", "[b]\r\ny=2\r\n\r\n", "a", "z", "3",
         "[b]\r\ny=2\r\n\r\n[a]\r\nz=3\r\n"},
        {"entries before any section do not count", "x=1\n", "a", "x", "2", "x=1\n\n[a]\nx=2\n"},
        {"duplicate section: the first is changed", "[a]\nx=1\n[b]\n[A]\nz=1\n", "a", "z", "3",
         "[a]\nx=1\nz=3\n[b]\n[A]\nz=1\n"},
        {"existing key keeps its spelling and line ending", "[A]\n  Key = old \r\nk2=v\n", "a",
         "KEY", "new value", "[A]\nKey=new value\r\nk2=v\n"},
        {"first of duplicate keys is replaced", "[a]\nx=1\nX=2\n", "a", "x", "3",
         "[a]\nx=3\nX=2\n"},
        {"empty value", "[a]\nx=1\n", "a", "x", "", "[a]\nx=\n"},
    };
    for (const Edit &c : cases) {
        File f = File::parse(c.in);
        std::string error;
        ASSERT_TRUE(f.set(c.section, c.key, c.value, &error)) << c.name << ": " << error;
        EXPECT_EQ(f.text(), c.want) << c.name;
        // Reading the written text back shows that the new entry is also the one a lookup finds,
        // which matters where sections or keys are duplicated.
        EXPECT_EQ(File::parse(f.text()).get(c.section, c.key), c.value) << c.name;
    }
}

// Each of these would be read back as something else if it were written. The value "one\r\ntwo=x"
// would add an entry of its own, the key "k=v" would become key k with value "v=x", ";k" would
// turn into a comment and "[k]" into a section header.
TEST(ProfileWrite, SetRejectsWhatWouldNotReadBack) {
    struct Bad {
        const char *section, *key;
        std::string value;
    };
    const Bad cases[] = {
        {"a", "k", "one\r\ntwo=x"},
        {"a", "k", "one\ntwo"},
        {"a", "k", "one\rtwo"},
        {"a", "k=v", "x"},
        {"a", "", "x"},
        {"a", "  ", "x"},
        {"a", ";k", "x"},
        {"a", "[k]", "x"},
        {"a", "k\n", "x"},
        {"", "k", "x"},
        {"a]b", "k", "x"},
        {"a\r\n[b", "k", "x"},
    };
    const std::string in = "[a]\nk=old\n";
    for (const Bad &c : cases) {
        File f = File::parse(in);
        std::string error;
        EXPECT_FALSE(f.set(c.section, c.key, c.value, &error)) << c.key << "=" << c.value;
        EXPECT_FALSE(error.empty());
        // A refused call must leave the text untouched, so the checks have to come before any
        // edit.
        EXPECT_EQ(f.text(), in);
    }
}

TEST(ProfileWrite, RemoveKey) {
    const std::string in = "[a]\r\n; keep\r\nx=1\r\ny=2\r\n X = 3\r\n[b]\r\nx=4\r\n";
    File f = File::parse(in);
    // Both x=1 and " X = 3" go. If only the first were removed, the duplicate behind it would
    // surface and the key would still have a value.
    f.removeKey("A", "x");
    EXPECT_EQ(f.text(), "[a]\r\n; keep\r\ny=2\r\n[b]\r\nx=4\r\n");
    EXPECT_EQ(f.get("a", "x"), std::nullopt);
    EXPECT_EQ(f.get("b", "x"), "4");

    File g = File::parse(in);
    g.removeKey("a", "missing");
    g.removeKey("missing", "x");
    EXPECT_EQ(g.text(), in);
}

// Lookups see only the first appearance of a section, so removing just that one would bring the
// second to light. The blank line after x=1 belongs to [a] and goes with it, while the comment
// above the first header stays.
TEST(ProfileWrite, RemoveSectionTakesEveryAppearance) {
    File f = File::parse("; top\r\n[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n[ A ]\r\nz=3\r\n");
    f.removeSection("a");
    EXPECT_EQ(f.text(), "; top\r\n[b]\r\ny=2\r\n");
    EXPECT_EQ(f.get("a", "z"), std::nullopt);
    f.removeSection("missing");
    EXPECT_EQ(f.text(), "; top\r\n[b]\r\ny=2\r\n");
}

// A private directory for the file tests, removed afterwards.
class ProfileFiles : public ::testing::Test {
  protected:

    std::vector<std::string> entries(const fs::path &d) const {
        std::vector<std::string> names;
        // Hidden files are listed as well, so a forgotten temporary file shows up here. The
        // iterator's order is unspecified, hence the sort.
        for (const auto &e : fs::directory_iterator(d)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    static void put(const fs::path &p, const std::string &text) {
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before the caller goes on.
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string read(const fs::path &p) {
        std::string text, error;
        EXPECT_TRUE(profile::readFile(p, &text, &error)) << error;
        return text;
    }
    static mode_t mode(const fs::path &p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        // Drops the file type bits and keeps the permissions with setuid, setgid and sticky.
        return st.st_mode & 07777;
    }

    // Must stay declared before dir, which is initialised from it.
    const testing_support::TempDir tmp_{"profile_test"};
    const fs::path dir = tmp_.path();
};

TEST_F(ProfileFiles, ReadMissingFileIsEmpty) {
    // Starts out non-empty to show that reading a missing file clears the text instead of leaving
    // it alone.
    std::string text = "stale", error;
    EXPECT_TRUE(profile::readFile(dir / "none.ini", &text, &error));
    EXPECT_EQ(text, "");
}

TEST_F(ProfileFiles, ReadErrorNamesPathAndReason) {
    std::string text, error;
    // A directory gives a read error that does not depend on permissions, so it also occurs when
    // the tests run as root.
    EXPECT_FALSE(profile::readFile(dir, &text, &error));
    EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EISDIR)), std::string::npos) << error;
}

TEST_F(ProfileFiles, NewFileIsPrivateAndNothingElseIsLeft) {
    std::string error;
    ASSERT_TRUE(profile::writeFileAtomic(dir / "win.ini", "[a]\r\nx=1\r\n", &error)) << error;
    EXPECT_EQ(read(dir / "win.ini"), "[a]\r\nx=1\r\n");
    EXPECT_EQ(mode(dir / "win.ini"), 0600u);
    EXPECT_EQ(entries(dir), std::vector<std::string>{"win.ini"});
}

TEST_F(ProfileFiles, KeepsPermissionBits) {
    for (mode_t m : {0644u, 0640u, 0400u}) {
        fs::path p = dir / "system.ini";
        put(p, "old");
        ASSERT_EQ(::chmod(p.c_str(), m), 0);
        // A file without write permission is written only by whom an ordinary write lets.
        const bool writable = ::access(p.c_str(), W_OK) == 0;
        std::string error;
        ASSERT_EQ(profile::writeFileAtomic(p, "new", &error), writable) << error;
        EXPECT_EQ(read(p), writable ? "new" : "old");
        EXPECT_EQ(mode(p), m);
    }
}

// Runs body as a user without the privilege to write past permission bits: in a child with
// the uid and gid of "nobody" when the test runs as root, else here. dir is made that user's.
// body's result is the test's.
bool asUnprivileged(const fs::path &dir, const std::function<bool()> &body) {
    if (::geteuid() != 0) return body();
    constexpr uid_t kNobody = 65534;
    for (const auto &e : fs::recursive_directory_iterator(dir))
        EXPECT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
    EXPECT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(::chmod(dir.parent_path().c_str(), 0711), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ProfileFiles, AReadOnlyFileIsNotRewritten) {
    fs::path sub = dir / "user";
    fs::create_directory(sub);
    fs::path p = sub / "WIN.INI";
    put(p, "[windows]\r\nload=clock.exe\r\n");
    ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
    EXPECT_TRUE(asUnprivileged(sub, [&] {
        std::string error;
        bool written = profile::writeFileAtomic(p, "[windows]\r\n", &error);
        return !written && error.find(p.string()) != std::string::npos &&
               error.find(std::strerror(EACCES)) != std::string::npos;
    }));
    EXPECT_EQ(read(p), "[windows]\r\nload=clock.exe\r\n");
    EXPECT_EQ(mode(p), 0444u);
    EXPECT_EQ(entries(sub), std::vector<std::string>{"WIN.INI"});
}

// A profile file that is a link is written through to its target, wherever the link leads,
// and the link stays as it was.
TEST_F(ProfileFiles, ALinkIsWrittenThroughToItsTarget) {
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, std::string>> links;  // link -> what it holds
        std::string target;                                      // the file that gets the text
        bool targetExisted;
    };
    fs::create_directory(dir / "real");
    const std::vector<Case> cases = {
        {"relative", {{"win.ini", "real/a.ini"}}, "real/a.ini", true},
        {"absolute", {{"win.ini", (dir / "real/a.ini").string()}}, "real/a.ini", true},
        {"a chain", {{"win.ini", "mid.ini"}, {"mid.ini", "real/a.ini"}}, "real/a.ini", true},
        {"relative to the link", {{"real/b.ini", "a.ini"}, {"win.ini", "real/b.ini"}},
         "real/a.ini", true},
        {"dangling", {{"win.ini", "real/new.ini"}}, "real/new.ini", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "real");
        fs::create_directory(dir / "real");
        if (c.targetExisted) put(dir / c.target, "[old]\r\n");
        for (auto &[link, to] : c.links) {
            fs::remove(dir / link);
            fs::create_symlink(to, dir / link);
        }
        std::string error;
        ASSERT_TRUE(profile::writeFileAtomic(dir / "win.ini", "[new]\r\n", &error)) << error;
        for (auto &[link, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
            EXPECT_EQ(fs::read_symlink(dir / link), to) << link;
        }
        EXPECT_EQ(read(dir / c.target), "[new]\r\n");
        EXPECT_EQ(read(dir / "win.ini"), "[new]\r\n");
        for (const auto &e : fs::directory_iterator(dir / "real"))
            EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
        for (auto &[link, to] : c.links) fs::remove(dir / link);
    }
}

// A FIFO with no writer, or a device, in a profile file's place would block a reader or take
// its bytes: neither a read nor a write waits on one or touches it.
TEST_F(ProfileFiles, AFifoOrADeviceIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "device.ini");
    for (const char *name : {"fifo.ini", "device.ini"}) {
        SCOPED_TRACE(name);
        fs::path p = dir / name;
        std::string text = "stale", error;
        EXPECT_FALSE(profile::readFile(p, &text, &error));
        EXPECT_EQ(text, "");
        EXPECT_NE(error.find(p.string()), std::string::npos) << error;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(profile::writeFileAtomic(p, "[windows]\r\n", &error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"device.ini", "fifo.ini"}));
}

// The writer refuses what the reader would refuse: a file that one more write would grow past
// the limit keeps its text, and every key in it still reads.
TEST_F(ProfileFiles, AWriteTheReaderCouldNotReadBackFails) {
    const std::string head = "[windows]\r\nload=clock.exe\r\n[filler]\r\n";
    std::string text = head;
    while (text.size() + 40 < profile::kMaxFileSize) text += "k=" + std::string(30, 'x') + "\r\n";
    ASSERT_LE(text.size(), profile::kMaxFileSize);
    put(dir / "WIN.INI", text);
    session::ProfileFiles files(dir.string());

    wire::WriteProfileString grow{"", "Options", "Notes", std::string(64, 'y')};
    std::string error;
    EXPECT_EQ(files.write(grow, &error), session::ProfileFiles::Written::Failed);
    EXPECT_NE(error.find(std::to_string(profile::kMaxFileSize)), std::string::npos) << error;
    EXPECT_EQ(read(dir / "WIN.INI"), text);
    auto f = files.read("", &error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->get("windows", "load"), "clock.exe");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"WIN.INI"});

    // One that stays within the limit, exactly at it, is written and reads back.
    const size_t room = profile::kMaxFileSize - text.size();
    wire::WriteProfileString fits{"", "filler", "k2", std::string(room - 5, 'z')};  // "k2=" CRLF
    EXPECT_EQ(files.write(fits, &error), session::ProfileFiles::Written::Yes) << error;
    EXPECT_EQ(fs::file_size(dir / "WIN.INI"), profile::kMaxFileSize);
    f = files.read("", &error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->get("filler", "k2"), std::string(room - 5, 'z'));
}

TEST_F(ProfileFiles, ReplacesByRenameNotInPlace) {
    fs::path p = dir / "win.ini";
    put(p, "old text");
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(p.c_str(), &before), 0);
    // Opened before the write but read only after it. The open stream also keeps the old inode in
    // use, so its number cannot be given to the new file and the comparison below stays
    // meaningful.
    std::ifstream reader(p, std::ios::binary);  // a reader that opened the old file

    std::string error;
    ASSERT_TRUE(profile::writeFileAtomic(p, "new text", &error)) << error;
    ASSERT_EQ(::stat(p.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    std::string seen((std::istreambuf_iterator<char>(reader)), {});
    EXPECT_EQ(seen, "old text");  // it never sees a mix of old and new
    EXPECT_EQ(read(p), "new text");
}

TEST_F(ProfileFiles, MissingDirectoryFailsAndCreatesNothing) {
    fs::path p = dir / "nope" / "win.ini";
    std::string error;
    EXPECT_FALSE(profile::writeFileAtomic(p, "x", &error));
    EXPECT_NE(error.find((dir / "nope").string()), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;
    EXPECT_TRUE(entries(dir).empty());
}

// The write has to fail without touching the directory's contents and without leaving a temporary
// file beside it.
TEST_F(ProfileFiles, TargetThatIsADirectoryIsLeftAlone) {
    fs::create_directory(dir / "win.ini");
    put(dir / "win.ini" / "inside", "kept");
    std::string error;
    EXPECT_FALSE(profile::writeFileAtomic(dir / "win.ini", "x", &error));
    EXPECT_NE(error.find((dir / "win.ini").string()), std::string::npos) << error;
    EXPECT_EQ(entries(dir), std::vector<std::string>{"win.ini"});
    EXPECT_EQ(read(dir / "win.ini" / "inside"), "kept");
}

// Limits file sizes for the test's lifetime, so a write fails half way (this works as root too).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Once it is ignored, a write beyond the limit fails
        // with EFBIG instead, which the code under test can report.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = saved_;
        // Only the soft limit is lowered, since an unprivileged process could not raise a lowered
        // hard limit again.
        lim.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    // The limit is restored before the signal handler, so the default action is never in force
    // while the low limit still applies.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

TEST_F(ProfileFiles, WriteFailingHalfWayLeavesOldFileWhole) {
    fs::path p = dir / "win.ini";
    const std::string old = "[windows]\r\nload=clock.exe\r\n";
    put(p, old);
    ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
    std::string big(64 * 1024, 'x');
    std::string error;
    {
        // The text is 65536 bytes, so it runs into the limit after 4096. The block ends before the
        // checks because the limit holds for every file the process writes.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(profile::writeFileAtomic(p, big, &error));
    }
    EXPECT_NE(error.find(p.string()), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_EQ(read(p), old);
    EXPECT_EQ(mode(p), 0644u);
    EXPECT_EQ(entries(dir), std::vector<std::string>{"win.ini"});
}

// A process that dies in the middle of a write (here by exceeding its file size limit, whose
// signal ends it) leaves its temporary file; the next start of the session removes it, and
// nothing else.
TEST_F(ProfileFiles, LeftoversOfACrashedWriteAreRemovedAndNothingElse) {
    put(dir / "win.ini", "[windows]\r\n");
    for (const char *keep : {".hidden", ".win.ini", "win.ini.ABCDEF", ".win.ini.ABC-EF", ".a.ABCDE",
                             ".notes.backup", ".win.ini.QWERTY", ".win-new.", "win-new.a.ABCDEF"})
        put(dir / keep, "kept");
    fs::create_directory(dir / ".system.ini.QWERTY");
    fs::create_directory(dir / ".win-new.system.ini.QWERTY");
    const std::vector<std::string> before = entries(dir);
    pid_t pid = ::fork();
    if (pid == 0) {
        rlimit lim{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        std::signal(SIGXFSZ, SIG_DFL);
        std::string error;
        profile::writeFileAtomic(dir / "win.ini", std::string(64 * 1024, 'x'), &error);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    std::vector<std::string> leftovers;
    for (auto &name : entries(dir))
        if (std::find(before.begin(), before.end(), name) == before.end())
            leftovers.push_back(name);
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_TRUE(leftovers[0].starts_with(".win-new.win.ini.")) << leftovers[0];

    EXPECT_EQ(profile::removeLeftovers(dir), leftovers);
    EXPECT_EQ(entries(dir), before);
    EXPECT_EQ(read(dir / "win.ini"), "[windows]\r\n");
}

}  // namespace
