#include "screen_verbs.h"

#include <unistd.h>

#include "adapter.h"
#include "connection.h"
#include "draw.h"
#include "numbers.h"
#include "png_file.h"
#include "session_dir.h"
#include "wire.h"

namespace wincmd {

namespace {

// A control client's link to the session in `dirOption`, or else $WIN_SESSION's.
wire::Connection connectControl(const std::string &dirOption) {
    std::string dir = chosenSessionDir(dirOption);
    if (dir.empty()) throw ScreenFailure("no session: set WIN_SESSION or give --dir");
    wire::Connection conn;
    std::string why;
    if (!conn.connect(dir, &why)) throw ScreenFailure(why);
    wire::Hello hello;
    hello.kind = wire::ClientKind::Control;
    hello.pid = static_cast<uint32_t>(::getpid());
    if (!conn.call(hello, &why))
        throw ScreenFailure(why.empty() ? "no answer from the session" : why);
    return conn;
}

wire::Snapshot::Reply snapshot(wire::Connection &conn) {
    std::string why;
    auto s = conn.call(wire::Snapshot{}, &why);
    if (!s) throw ScreenFailure(why.empty() ? "no answer from the session" : why);
    return *s;
}

// The top-level window named by a title or a handle (0x2004, 8196).
uint16_t findWindow(const render::Scene &scene, const std::string &name) {
    for (auto &w : scene.windows)
        if (w.title == name) return w.handle;
    if (auto n = parseNumber(name, 0xFFFF))
        for (auto &w : scene.windows)
            if (w.handle == *n) return w.handle;
    throw ScreenFailure("no top-level window '" + name + "'");
}

}  // namespace

int shotCommand(const std::vector<std::string> &args, const std::string &dirOption) {
    std::string dir = dirOption, window, file;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw ScreenUsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--dir")
            dir = value();
        else if (a == "--window")
            window = value();
        else if (a.size() > 1 && a[0] == '-')
            throw ScreenUsageError("unknown option '" + a + "'");
        else if (file.empty())
            file = a;
        else
            throw ScreenUsageError("takes one file, not also '" + a + "'");
    }
    if (file.empty()) throw ScreenUsageError("needs the PNG file to write");
    wire::Connection conn = connectControl(dir);
    wire::Snapshot::Reply snap = snapshot(conn);
    render::IconSource icons;
    render::Scene scene = render::sceneFromSnapshot(snap, icons, executableDir());
    try {
        if (window.empty()) {
            render::writePng(render::draw(scene).canvas, file);
        } else {
            auto canvas = render::drawWindow(scene, findWindow(scene, window));
            if (!canvas) throw ScreenFailure("the window '" + window + "' is not on the screen");
            render::writePng(*canvas, file);
        }
    } catch (const std::runtime_error &e) {
        if (dynamic_cast<const ScreenFailure *>(&e)) throw;
        throw ScreenFailure(e.what());
    }
    return 0;
}

}  // namespace wincmd
