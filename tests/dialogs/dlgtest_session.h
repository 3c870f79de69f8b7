// The session fixture for the dialog test program DLGTEST: its system menu opens the dialogs,
// the tests drive them with `win click`, `win key` and `win menu`, and read back the windows,
// their facts, the trace the program writes of what its dialog procedure received, and what its
// probes of the controls answered.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fact_text.h"
#include "fixture.h"
#include "report.h"

namespace dlgtest {

using testing_session::SessionTest;

constexpr uint32_t WS_POPUP = 0x80000000, WS_CAPTION = 0x00C00000, WS_SYSMENU = 0x00080000,
                   WS_VISIBLE = 0x10000000, WS_CHILD = 0x40000000, WS_TABSTOP = 0x00010000,
                   WS_GROUP = 0x00020000, DS_MODALFRAME = 0x80, DS_SETFONT = 0x40;

class DialogTest : public SessionTest {
  protected:
    void SetUp() override {
        StartOptions o;
        o.program = {"dlgtest"};
        startSession(o);
        waitIdle(kMain);
    }

    // The words the program wrote, in order.
    std::string trace() {
        std::string ini = readFile("DLGTEST.INI");
        auto at = ini.find("events=");
        if (at == std::string::npos) return "";
        auto end = ini.find_first_of("\r\n", at);
        return ini.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
    }

    // Opens a dialog from the main window's system menu and waits for it.
    wire::WindowSnap open(const std::string &item, const std::string &caption) {
        auto r = menu(kMain, item);
        EXPECT_TRUE(r.ok) << r.error;
        waitIdle(caption);
        auto w = window(caption);
        EXPECT_TRUE(w) << "no dialog '" << caption << "'";
        return w ? *w : wire::WindowSnap{};
    }

    // The dialog's control with this id (the first, for -1).
    wire::WindowSnap control(const std::string &caption, int id) {
        auto d = window(caption);
        EXPECT_TRUE(d);
        for (auto &c : children(d ? d->hwnd : 0))
            if (c.id == static_cast<uint16_t>(id)) return c;
        ADD_FAILURE() << "no control " << id << " in '" << caption << "'";
        return {};
    }

    // The id of the control that has the focus, or -2 when no control of the dialog has it.
    int focusedId(const std::string &caption) {
        auto d = window(caption);
        for (auto &c : children(d ? d->hwnd : 0))
            if (c.focus) return static_cast<int16_t>(c.id);
        return -2;
    }

    void press(const std::string &caption, const std::string &k) {
        auto r = key(caption, k);
        ASSERT_TRUE(r.ok) << r.error;
        waitIdle();
    }

    void clickOn(const std::string &caption, const std::string &ctl) {
        auto r = click(caption, ctl);
        ASSERT_TRUE(r.ok) << r.error;
        waitIdle();
    }

    // What the program's probe `key` wrote to section [probe].
    std::string probe(const std::string &key) {
        std::string ini = readFile("DLGTEST.INI");
        std::string want = "\n" + key + "=";
        auto at = ini.find(want);
        if (at == std::string::npos) return "(none)";
        at += want.size();
        auto end = ini.find_first_of("\r\n", at);
        return ini.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }

    static constexpr const char *kMain = "Dialog Test";
};

}  // namespace dlgtest
