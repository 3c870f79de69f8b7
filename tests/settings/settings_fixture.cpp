/*
 * Starts RELAYHUB in a test session, works its menus and dialogs, and reads the resulting windows
 * back. The actions wait for the session to go idle before they return, so a later snapshot shows
 * their finished effect. startHub has to come first, and openOptions before checked, which looks
 * for its control in the open Options dialog.
 */
#include "settings_fixture.h"

namespace settings_test {

std::optional<std::string> loadValue(const std::string &winIni) {
    size_t start = 0;
    while (start < winIni.size()) {
        size_t end = winIni.find('\n', start);
        // On a last line without a newline, end is npos and serves as the count, so substr takes
        // all that is left.
        std::string line = winIni.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Searching backwards from 0 can match only at the line's start, so "xload=a" is passed
        // over. The first match wins, and "load=" alone gives an empty string, not nullopt.
        if (line.rfind("load=", 0) == 0) return line.substr(5);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::nullopt;
}

void SettingsTest::startHub(const std::string &winIni) {
    StartOptions o;
    o.winIni = winIni;
    o.program = {"relayhub"};
    startSession(o);
    waitIdle("RelayHub");
}

void SettingsTest::openOptions() {
    auto r = menu("RelayHub", "RelayHub &Options...");
    ASSERT_TRUE(r.ok) << r.error;
    waitIdle(kOptions);
}

void SettingsTest::openAbout() {
    auto r = menu("RelayHub", "&About RelayHub...");
    ASSERT_TRUE(r.ok) << r.error;
    waitIdle(kAbout);
}

void SettingsTest::press(const std::string &dialog, const std::string &c) {
    auto r = click(dialog, c);
    ASSERT_TRUE(r.ok) << r.error;
    waitIdle();
}

void SettingsTest::pressKey(const std::string &dialog, const std::string &k) {
    auto r = key(dialog, k);
    ASSERT_TRUE(r.ok) << r.error;
    waitIdle();
}

std::optional<wire::WindowSnap> SettingsTest::control(const std::string &dialog, int id) {
    auto d = window(dialog);
    if (!d) return std::nullopt;
    // Ids are compared as signed 16 bits, so an id of 0xFFFF is found as -1.
    for (auto &c : children(d->hwnd))
        if (static_cast<int16_t>(c.id) == id) return c;
    return std::nullopt;
}

bool SettingsTest::checked(int id) {
    auto c = control(kOptions, id);
    EXPECT_TRUE(c) << "no control " << id << " in the Options dialog";
    return c && c->facts.check.get() == 1;
}

int SettingsTest::countWindows(const std::string &title) {
    int n = 0;
    for (auto &w : snapshot().windows)
        if (w.title == title) ++n;
    return n;
}

void SettingsTest::expectControls(const wire::WindowSnap &dialog,
                                  const std::vector<ControlSpec> &expected) {
    auto got = children(dialog.hwnd);
    // A different count ends the check here, which keeps got[i] below within range.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ControlSpec &e = expected[i];
        const wire::WindowSnap &c = got[i];
        SCOPED_TRACE("control " + std::to_string(i + 1) + " '" + e.text + "'");
        EXPECT_EQ(static_cast<int16_t>(c.id), e.id);
        EXPECT_EQ(c.className, e.className);
        EXPECT_EQ(c.style & 0x0F, e.kind);
        EXPECT_EQ(c.title, e.text);
        EXPECT_EQ(c.facts.du.get(), e.du);
        EXPECT_EQ(c.style & (kTab | kGroup), e.tabAndGroup);
        EXPECT_TRUE(c.visible);
    }
}

}  // namespace settings_test
