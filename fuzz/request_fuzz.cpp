// Decodes arbitrary bytes as every request a client may send the session, as its dispatch does,
// and checks that whatever decodes encodes back to the same bytes: a request has exactly one
// encoding, so what the session acts on is what the client sent.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "wire.h"

namespace {

[[noreturn]] void mismatch(const char *kind, const char *what, size_t size) {
    std::fprintf(stderr, "request_fuzz: a %s request of %zu bytes %s\n", kind, size, what);
    std::abort();
}

template <class T>
void roundTrip(const char *kind, std::span<const uint8_t> pkt) {
    auto decoded = wire::decode<T>(pkt);
    if (!decoded) return;
    auto h = wire::header(pkt);
    if (!h) mismatch(kind, "decoded without a header", pkt.size());
    std::vector<uint8_t> again = wire::encode(h->seq, *decoded);
    // The header of the encoding names the request kind and has no padding set.
    std::vector<uint8_t> expected(pkt.begin(), pkt.end());
    wire::Header mine{static_cast<uint16_t>(wire::opOf<T>), 0, h->seq};
    std::memcpy(expected.data(), &mine, sizeof mine);
    if (again != expected) mismatch(kind, "did not encode back to its bytes", pkt.size());
    if (!wire::decode<T>(again)) mismatch(kind, "did not decode from its own encoding", pkt.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > wire::kMaxPacket) return 0;
    std::span<const uint8_t> pkt(data, size);
#define ROUND_TRIP(T, ...) roundTrip<wire::T>(#T, pkt);
    WIRE_REQUESTS(ROUND_TRIP)
#undef ROUND_TRIP
    return 0;
}
