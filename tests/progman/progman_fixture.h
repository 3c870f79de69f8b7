// The Program Manager tests' fixture: a session that runs Program Manager, driven through DDE by
// the test client ddeclient (which records what it saw in a profile file of the session
// directory) and through its menus as a user would.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "fact_text.h"
#include "fixture.h"

namespace progman_test {

using testing_session::SessionTest;

inline const char kInstall[] =
    "[CreateGroup(RelayHub,RELAYHUB.GRP)] [ShowGroup(RelayHub,1)] "
    "[AddItem(notepad README.TXT,RelayHub)]";

// The value of KEY= in a profile file's text (lines end with CR LF or LF), or "(none)".
inline std::string iniValue(const std::string &text, const std::string &key) {
    std::string find = "\n" + key + "=";
    std::string t = "\n";
    for (char ch : text)
        if (ch != '\r') t += ch;
    size_t p = t.find(find);
    if (p == std::string::npos) return "(none)";
    p += find.size();
    return t.substr(p, t.find('\n', p) - p);
}

class Progman : public SessionTest {
  protected:
    void SetUp() override {
        StartOptions o;
        o.program = {"progman"};
        startSession(o);
        ASSERT_TRUE(window("Program Manager"));
    }

    // Runs the client with the given options and command text; returns its record.
    std::string client(const std::string &args) {
        std::string file = "C" + std::to_string(++runs_) + ".INI";
        EXPECT_GE(run("ddeclient -l " + file + " " + args), 32);
        waitIdle();
        std::string rec = readFile(file);
        EXPECT_EQ(iniValue(rec, "Done"), "1") << rec;
        return rec;
    }

    bool fileExists(const std::string &name) {
        struct stat st;
        return stat((dir_ + "/" + name).c_str(), &st) == 0;
    }

    std::string status() {
        auto main = window("Program Manager");
        if (!main) return "(no Program Manager)";
        for (auto &c : children(main->hwnd))
            if (c.className == "STATIC") return c.title;
        return "(no status line)";
    }

    // The record of a client that requests an item (in CF_TEXT, or another format).
    std::string request(const std::string &item, int format = 1) {
        return client("-r " + item + (format == 1 ? "" : " -f " + std::to_string(format)));
    }

    // A group's window (the one of that title and of Program Manager's group class).
    std::optional<wire::WindowSnap> group(const std::string &name) {
        for (auto &g : windowsOfClass("PMGroup"))
            if (g.title == name) return g;
        return std::nullopt;
    }

    // The titles of a group window's items, in order; "(no group)" when there is none.
    std::vector<std::string> itemsOf(const std::string &name) {
        auto g = group(name);
        if (!g) return {"(no group)"};
        std::vector<std::string> titles;
        for (auto &c : children(g->hwnd)) titles.push_back(c.title);
        return titles;
    }

    // The texts of the message boxes open now.
    std::vector<std::string> boxes() {
        std::vector<std::string> texts;
        for (auto &w : snapshot().windows)
            if (w.facts.kind.get() == wire::WindowKind::MessageBox)
                texts.push_back(w.facts.text.get().value_or(""));
        return texts;
    }

    // The text of a control of a window (a dialog's edit field, say), by its id.
    std::string controlText(const std::string &windowTitle, uint16_t id) {
        auto w = window(windowTitle);
        if (!w) return "(no window '" + windowTitle + "')";
        for (auto &c : children(w->hwnd))
            if (c.id == id) return c.title;
        return "(no control " + std::to_string(id) + ")";
    }

    // A double-click on an item: two clicks with no time between them.
    void openItem(const std::string &group, const std::string &item) {
        for (int i = 0; i < 2; i++) {
            auto r = click(group, item);
            ASSERT_TRUE(r.ok) << r.error;
        }
    }

    // Nothing of the exchanges is left: no global block, no atom.
    void expectNothingLeft() {
        auto s = snapshot();
        EXPECT_TRUE(s.blocks.empty()) << s.blocks.size() << " blocks left";
        for (auto &a : s.atoms) ADD_FAILURE() << "atom '" << a.name << "' left, refs " << a.refs;
    }

    int runs_ = 0;
};

}  // namespace progman_test
