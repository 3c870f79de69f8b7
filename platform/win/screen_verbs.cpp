/*
 * Carries out three verbs against a running session, reporting trouble by throwing UsageError for
 * bad arguments and Failure for the rest. The two that show the screen fetch one snapshot through
 * Control and do all their work on that reply, so the lookup of a window and the output describe
 * the same moment. The third makes sure a session answers and then turns this process into the
 * server program, so on success it does not come back.
 */
#include "screen_verbs.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "adapter.h"
#include "control.h"
#include "draw.h"
#include "numbers.h"
#include "png_file.h"
#include "report.h"
#include "session_dir.h"
#include "wire.h"

namespace wincmd {

namespace {

// The top-level window named by a title or a handle (0x2004, 8196).
uint16_t findWindow(const render::Scene &scene, const std::string &name) {
    for (auto &w : scene.windows)
        if (w.title == name) return w.handle;
    // Titles are tried first, so a window titled "8196" wins over the window whose handle is 8196.
    if (auto n = parseNumber(name, 0xFFFF))
        for (auto &w : scene.windows)
            if (w.handle == *n) return w.handle;
    throw Failure("no top-level window '" + name + "'");
}

// Any window named by a top-level window's title (the topmost of that title) or by its handle.
uint16_t findAnyWindow(const wire::Snapshot::Reply &snap, const std::string &name) {
    for (auto &w : snap.windows)
        if (!w.parent && w.title == name) return w.hwnd;
    if (auto n = parseNumber(name, 0xFFFF))
        for (auto &w : snap.windows)
            if (w.hwnd == *n) return w.hwnd;
    throw Failure("no window '" + name +
                  "': name a top-level window by its title, or any window by its handle");
}

}  // namespace

int screenCommand(const VerbArgs &args) {
    Control ctl(args.dir);
    wire::Snapshot::Reply snap = ctl.call(wire::Snapshot{});
    ScreenOptions o;
    // The name is looked up in the full list, before the JSON branch narrows it. Without --window
    // the field keeps its default, and zero is taken below as no choice.
    if (auto name = args.value("--window")) o.window = findAnyWindow(snap, *name);
    std::string out;
    if (args.has("--json")) {
        if (o.window) snap.windows = windowAndDescendants(snap.windows, o.window);
        out = screenJson(snap);
    } else {
        // The rectangles of the top-level windows as the screen shows them.
        render::IconSource icons;
        // The loop refers to a member of the scene just returned, which keeps that whole temporary
        // scene alive until the loop ends.
        for (const render::Element &e :
             render::sceneFromSnapshot(snap, icons, executableDir()).windows) {
            render::WindowLayout l = render::layoutWindow(e);
            o.rects[e.handle] = {l.outer.x,  l.outer.y,  l.outer.w,  l.outer.h,
                                 l.client.x, l.client.y, l.client.w, l.client.h};
        }
        out = screenText(snap, o);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int shotCommand(const VerbArgs &args) {
    // The words are checked before the session is contacted, so a usage mistake is reported even
    // when no session runs.
    if (args.words.empty()) throw UsageError("needs the PNG file to write");
    if (args.words.size() > 1) throw UsageError("takes one file, not also '" + args.words[1] + "'");
    // A missing --window and an empty one both end up as "", which means the whole screen.
    const std::string window = args.value("--window").value_or("");
    const std::string &file = args.words[0];
    Control ctl(args.dir);
    wire::Snapshot::Reply snap = ctl.call(wire::Snapshot{});
    render::IconSource icons;
    render::Scene scene = render::sceneFromSnapshot(snap, icons, executableDir());
    try {
        if (window.empty()) {
            render::writePng(render::draw(scene).canvas, file);
        } else {
            auto canvas = render::drawWindow(scene, findWindow(scene, window));
            if (!canvas) throw Failure("the window '" + window + "' is not on the screen");
            render::writePng(*canvas, file);
        }
    } catch (const Failure &) {
        // Failure already carries a message for the user and passes unchanged; other runtime
        // errors from drawing or writing are turned into Failure below.
        throw;
    } catch (const std::runtime_error &e) {
        throw Failure(e.what());
    }
    return 0;
}

int desktopCommand(const VerbArgs &args) {
    int port = 0;
    if (auto v = args.value("--port")) {
        auto n = parseNumber(*v, 65535);
        // This tests whether a number was parsed, not its value, so "--port 0" is accepted and
        // 65536 is refused.
        if (!n) throw UsageError("--port takes a port from 0 to 65535, not '" + *v + "'");
        port = static_cast<int>(*n);
    }
    { Control ctl(args.dir); }  // says which session does not answer, before anything starts
    const std::string server = executableDir() + "/windesk";
    const std::string portText = std::to_string(port);
    // A successful exec discards this process's memory, and with it any output still buffered in
    // stdout.
    std::fflush(stdout);
    ::execl(server.c_str(), "windesk", args.dir.c_str(), portText.c_str(),
            static_cast<char *>(nullptr));
    // execl returns only when it fails, so reaching this line is itself the error.
    throw Failure("cannot run " + server + ": " + std::strerror(errno));
}

}  // namespace wincmd
