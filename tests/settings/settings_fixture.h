// What the settings tests share: a session with RELAYHUB running, the dialogs' controls read back
// from the session's windows, and the load line of WIN.INI.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fact_text.h"
#include "fixture.h"

namespace settings_test {

inline const char kBanner[] = "RELAYCMD v2.0 Copyright (c) 2026 RelayHub Developers\r\n \r\n";
inline const char kOptions[] = "RelayHub Options";
inline const char kAbout[] = "About...";
inline constexpr int kAutoStart = 301;
inline constexpr int kHide = 302;

// Styles as the templates hold them.
inline constexpr uint32_t kDialogStyle = 0x80000000u | 0x00C00000u | 0x00080000u | 0x80u;
inline constexpr uint32_t kTab = 0x00010000u;
inline constexpr uint32_t kGroup = 0x00020000u;
inline constexpr uint32_t kPushButton = 0x0, kDefPushButton = 0x1, kAutoCheckBox = 0x3,
                          kGroupBox = 0x7;
inline constexpr uint32_t kCenteredText = 0x1, kIcon = 0x3;

// RELAYHUB's full path, as GetModuleFileName gives it: its DOS path on the system's drive.
inline std::string ownPath() {
    return testing_session::systemDosPath("relayhub");
}

// The text after "load=" on WIN.INI's load line, blanks and all; nullopt without one.
std::optional<std::string> loadValue(const std::string &winIni);

// A control as its dialog template gives it.
struct ControlSpec {
    int id;
    std::string className;
    uint32_t kind;  // the low four bits of the style
    std::string text;
    wire::DialogRect du;  // position and size in dialog units
    uint32_t tabAndGroup;
};

class SettingsTest : public testing_session::SessionTest {
  protected:
    // A session with RELAYHUB started in it, and WIN.INI holding `winIni` ("" for none).
    void startHub(const std::string &winIni = "");
    void openOptions();
    void openAbout();
    // A click or a key, and the session idle again.
    void press(const std::string &dialog, const std::string &control);
    void pressKey(const std::string &dialog, const std::string &key);

    std::optional<wire::WindowSnap> control(const std::string &dialog, int id);
    bool checked(int id);  // a check box of the Options dialog
    int countWindows(const std::string &title);
    // The dialog's controls, in creation order, against the template's.
    void expectControls(const wire::WindowSnap &dialog, const std::vector<ControlSpec> &expected);
};

}  // namespace settings_test
