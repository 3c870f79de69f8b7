#include "batch.h"

#include "drives.h"
#include "read_file.h"

namespace command {

namespace {

bool isDelimiter(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
}

// Both the wanted name and the labels in the file pass through here, so they compare on equal
// terms. LONGLABEL1 and LONGLABEL2 both give LONGLABE, and findLabel takes whichever comes first.
std::string labelKey(std::string_view name) {
    std::size_t end = 0;
    while (end < name.size() && !isDelimiter(name[end])) ++end;
    std::string key = upper(name.substr(0, end));
    if (key.size() > 8) key.resize(8);
    return key;
}

}  // namespace

std::vector<std::string> batchParameters(std::string_view tail) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < tail.size()) {
        while (i < tail.size() && isDelimiter(tail[i])) ++i;
        std::size_t start = i;
        while (i < tail.size() && !isDelimiter(tail[i])) ++i;
        if (i > start) out.emplace_back(tail.substr(start, i - start));
    }
    return out;
}

std::optional<BatchFile> BatchFile::load(const std::string &path, const std::string &typedName,
                                         std::string_view tail) {
    auto read = common::readFile(path);
    if (!read) return std::nullopt;
    std::string text = std::move(*read);
    auto eof = text.find('\x1a');
    if (eof != std::string::npos) text.resize(eof);
    BatchFile b;
    b.path = path;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        b.bytes += sizeof line + line.size();
        b.lines.push_back(std::move(line));
        start = end + 1;
    }
    b.params.push_back(typedName);
    for (auto &p : batchParameters(tail)) b.params.push_back(p);
    return b;
}

std::string BatchFile::expand(
    std::string_view line,
    const std::function<std::optional<std::string>(const std::string &)> &env) const {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 >= line.size()) break;
        char d = line[i + 1];
        if (d == '%') {
            out += '%';
            ++i;
        } else if (d >= '0' && d <= '9') {
            // One digit is taken, so %10 is %1 followed by a 0. After one SHIFT, %1 reads
            // params[2]; past the end it adds nothing.
            std::size_t n = shift + static_cast<std::size_t>(d - '0');
            if (n < params.size()) out += params[n];
            ++i;
        } else {
            std::size_t close = line.find('%', i + 1);
            if (close == std::string_view::npos) continue;  // a lone %: dropped
            std::string name(line.substr(i + 1, close - i - 1));
            if (auto v = env(name)) out += *v;
            i = close;
        }
    }
    return out;
}

std::optional<std::size_t> BatchFile::findLabel(std::string_view name) const {
    while (!name.empty() && (isDelimiter(name[0]) || name[0] == ':')) name.remove_prefix(1);
    std::string key = labelKey(name);
    // A bare colon in the file has an empty key too, so an empty name would match it.
    if (key.empty()) return std::nullopt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view l = lines[i];
        while (!l.empty() && isDelimiter(l[0])) l.remove_prefix(1);
        if (l.empty() || l[0] != ':') continue;
        if (labelKey(l.substr(1)) == key) return i + 1;
    }
    return std::nullopt;
}

}  // namespace command
