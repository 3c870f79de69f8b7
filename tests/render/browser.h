// Headless Chromium driven over its DevTools protocol through --remote-debugging-pipe: commands
// go to the browser on its descriptor 3, answers and events come back on 4, each message JSON
// ended by a NUL. Enough to open a page, evaluate script in it and move the mouse.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace render_test {

class Browser {
  public:
    // The browser's program: chromium on PATH or in /usr/bin; nullopt when there is none.
    static std::optional<std::string> find();

    // Starts the browser with a fresh profile in profileDir. Throws std::runtime_error when it
    // does not start.
    Browser(const std::string &program, const std::string &profileDir);
    ~Browser();
    Browser(const Browser &) = delete;
    Browser &operator=(const Browser &) = delete;

    // Opens a page and attaches to it; later calls go to that page.
    void open(const std::string &url);
    // Evaluates an expression in the page, waiting for the promise it gives; its value.
    nlohmann::json evaluate(const std::string &expression);
    // A press and release of the left button at a point of the page.
    void click(int x, int y, int clickCount = 1);
    // Each character of text typed, a key press and release each.
    void type(const std::string &text);
    // A key pressed and released by its DOM name ("Enter", "Backspace", "ArrowUp").
    void press(const std::string &key);
    // A key going down or coming up, by its DOM name ("Alt", "F10", "f"), with the modifiers
    // held (kAlt, kCtrl, kShift or'ed).
    static constexpr int kAlt = 1, kCtrl = 2, kShift = 8;
    void keyDown(const std::string &key, int modifiers = 0);
    void keyUp(const std::string &key, int modifiers = 0);

    // One command; its result. Throws std::runtime_error for an error answer, or when no answer
    // comes within the time-out.
    nlohmann::json call(const std::string &method,
                        const nlohmann::json &params = nlohmann::json::object(),
                        bool toPage = true);

  private:
    nlohmann::json next(const std::string &waitingFor);  // the next message from the browser
    void waitEvent(const std::string &method);

    std::vector<nlohmann::json> events_;  // events that came while a command was answered
    int pid_ = -1, toBrowser_ = -1, fromBrowser_ = -1;
    int nextId_ = 1;
    std::string pending_, session_;
};

}  // namespace render_test
