// How a message's fields go onto the wire and back: a Writer and a Reader that visit the same
// fields() template, and the small shapes many messages share.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace wire {

// Turns message structs into bytes, with numbers in the machine's own byte order, and back again.
// WIRE_FIELDS names a struct's members once, and wire_visit hands them in that order to the
// field() overloads, which recurse into nested structs and vectors. Strings and vectors travel as
// a four-byte count followed by their contents. A Reader keeps a position and a failure flag that
// no later read clears, so a caller can read a whole message and check done() once at the end.
class Writer {
  public:
    std::vector<uint8_t> buf;
    void raw(const void *p, size_t n) {
        auto b = static_cast<const uint8_t *>(p);
        buf.insert(buf.end(), b, b + n);
    }
    template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
    void field(const T &v) { raw(&v, sizeof v); }
    void field(const std::string &s) { counted(s.data(), s.size()); }
    void field(const std::vector<uint8_t> &v) { counted(v.data(), v.size()); }
    template <class T>
    requires requires(T t, Writer &w) { t.fields(w); }
    // fields() is not const because the Reader fills members through it; the Writer only reads
    // them, so the cast changes nothing.
    void field(const T &v) { const_cast<T &>(v).fields(*this); }
    template <class T>
    void field(const std::vector<T> &v) {
        count(v.size());
        for (const auto &e : v) field(e);
    }

  private:
    void count(size_t n) { field(static_cast<uint32_t>(n)); }
    void counted(const void *p, size_t n) {
        count(n);
        raw(p, n);
    }
};

class Reader {
  public:
    explicit Reader(std::span<const uint8_t> d) : data_(d) {}
    bool ok() const { return ok_; }
    // Bytes left over count against the message as much as missing ones.
    bool done() const { return ok_ && pos_ == data_.size(); }
    bool raw(void *p, size_t n) {
        // pos_ never passes the size, so the subtraction cannot wrap. A failed read leaves pos_
        // where it was.
        if (!ok_ || data_.size() - pos_ < n) return ok_ = false;
        std::memcpy(p, data_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
    void field(T &v) {
        if (!raw(&v, sizeof v)) v = T{};
    }
    void field(std::string &s) {
        if (auto b = counted()) s.assign(reinterpret_cast<const char *>(b->data()), b->size());
    }
    void field(std::vector<uint8_t> &v) {
        if (auto b = counted()) v.assign(b->begin(), b->end());
    }
    template <class T>
    requires requires(T t, Reader &r) { t.fields(r); }
    void field(T &v) { v.fields(*this); }
    template <class T>
    void field(std::vector<T> &v) {
        auto n = count();
        if (!n) return;
        v.clear();
        // A count of 5 uint16_t with 8 bytes left passes count(), so the loop also watches ok_ and
        // stops after the fifth element fails.
        for (uint32_t i = 0; i < *n && ok_; ++i) {
            T e{};
            field(e);
            v.push_back(std::move(e));
        }
    }

  private:
    // The count of what follows. Every element takes at least one byte, so a count beyond the
    // bytes left is malformed.
    std::optional<uint32_t> count() {
        uint32_t n = 0;
        if (!raw(&n, 4) || n > data_.size() - pos_) {
            ok_ = false;
            return std::nullopt;
        }
        return n;
    }
    // A run of bytes after its count.
    std::optional<std::span<const uint8_t>> counted() {
        auto n = count();
        if (!n) return std::nullopt;
        auto bytes = data_.subspan(pos_, *n);
        pos_ += *n;
        return bytes;
    }

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// __VA_OPT__ drops the comma when the list is empty, so WIRE_FIELDS() still compiles.
#define WIRE_FIELDS(...)                           \
    template <class IO>                            \
    void fields(IO &io) {                          \
        wire_visit(io __VA_OPT__(, ) __VA_ARGS__); \
    }

// The comma fold runs left to right, which fixes the order of the fields on the wire.
template <class IO, class... T>
void wire_visit(IO &io, T &...v) {
    (io.field(v), ...);
}

struct Empty {
    template <class IO>
    void fields(IO &) {}
};

// ---- Shapes many requests share ----

struct HwndRequest {
    uint16_t hwnd = 0;
    WIRE_FIELDS(hwnd)
};
struct BoolReply {
    uint8_t ok = 0;
    WIRE_FIELDS(ok)
};
struct HandleReply {
    uint16_t h = 0;
    WIRE_FIELDS(h)
};

}  // namespace wire
