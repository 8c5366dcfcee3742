// libFuzzer target for the receive side: the input is cut into receive chunks, framed in a
// small receive buffer, and every complete packet is unprotected with the key set its code
// calls for, exactly as the connection's receive and dispatch threads do it.
#include "net/wire/Framing.h"
#include "net/wire/Protection.h"

#include "FuzzChunks.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr size_t kCapacity = 4096; // small, so that the "can never fit" path is reached too

struct Keys {
    Keys() {
        const uint8_t client[16] = {1, 2, 3, 4}, server[16] = {5, 6, 7, 8};
        wire::SeedRoundKey(clientKeys, client);
        wire::SeedRoundKey(serverKeys, server);
    }
    uint32_t clientKeys[32], serverKeys[32];
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const Keys keys;
    std::vector<uint8_t> buffer(kCapacity);
    std::vector<uint8_t> work(kCapacity);
    FeedInChunks(data, size, 97, buffer, [&](size_t fill) {
        auto cut = wire::CutFrames(buffer.data(), fill, buffer.size(), [&](wire::PacketHeader &h) {
            const uint16_t code = h.Code();
            const wire::Protection p = wire::InboundProtection(code);
            const uint32_t *k = p == wire::Protection::ServerKeys ? keys.serverKeys : keys.clientKeys;
            const size_t payload = h.TotalLength() - wire::kHeaderSize;
            wire::UnprotectPayload(p, h.PadCount(), h.Payload(), payload, k, work.data());
            return true;
        });
        return cut.kept;
    });
    return 0;
}
