// Speed of the wire library: SEED encipherment of control payloads, masking of media payloads
// and framing of a stream of mixed packets; SEED also against OpenSSL's SEED in the same run.
// `make bench` prints MB/s (bytes_per_second) and packets/s (items_per_second) and, at the end,
// the ratio of our SEED to OpenSSL's.
#include "net/wire/Framing.h"
#include "net/wire/Protection.h"
#include "net/wire/ProtocolCodes.h"

#include <benchmark/benchmark.h>
#include <openssl/seed.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const uint8_t kKey[16] = {0x28, 0xDB, 0xC3, 0xBC, 0x49, 0xFF, 0xD8, 0x7D,
                          0xCF, 0xA5, 0x09, 0xB1, 0x1D, 0x42, 0x2B, 0xE7};

// One control payload enciphered per iteration (ECB, whole blocks), as EncryptAndQueue does.
void SeedOurs(benchmark::State &state) {
    uint32_t rk[32];
    wire::SeedRoundKey(rk, kKey);
    std::vector<uint8_t> buf(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        wire::CSeedCipher::EncryptBuffer(buf.data(), static_cast<int>(buf.size()), buf.data(), rk);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void SeedOpenSsl(benchmark::State &state) {
    SEED_KEY_SCHEDULE ks;
    SEED_set_key(kKey, &ks);
    std::vector<uint8_t> buf(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        for (size_t off = 0; off < buf.size(); off += 16)
            SEED_encrypt(buf.data() + off, buf.data() + off, &ks);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void SeedOursDecrypt(benchmark::State &state) {
    uint32_t rk[32];
    wire::SeedRoundKey(rk, kKey);
    std::vector<uint8_t> buf(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        wire::CSeedCipher::DecryptBuffer(buf.data(), static_cast<int>(buf.size()), buf.data(), rk);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void SeedOpenSslDecrypt(benchmark::State &state) {
    SEED_KEY_SCHEDULE ks;
    SEED_set_key(kKey, &ks);
    std::vector<uint8_t> buf(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        for (size_t off = 0; off < buf.size(); off += 16)
            SEED_decrypt(buf.data() + off, buf.data() + off, &ks);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Masking a media frame into its queued copy (the only copy the media path makes).
void MaskMedia(benchmark::State &state) {
    std::vector<uint8_t> in(static_cast<size_t>(state.range(0)), 0x11), out(in.size());
    for (auto _ : state) {
        wire::XorPayload(in.data(), static_cast<int>(in.size()), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// A receive stream of mixed packets (control, voice, video, board) framed and unprotected in
// chunks of 8 KB, as the receive and dispatch threads do.
void FrameMixedStream(benchmark::State &state) {
    uint32_t rk[32];
    wire::SeedRoundKey(rk, kKey);
    std::vector<uint8_t> stream;
    size_t packets = 0;
    const struct {
        uint16_t code;
        size_t length;
    } kMix[] = {{wire::INFO_CONF_JOIN, 152}, {wire::DAT_VOICE, 60},       {wire::DAT_VIDEO, 1200},
                {wire::DAT_VOICE, 60},       {wire::DAT_BOARD_ROOM, 400}, {wire::INFO_CONF_CHAT, 40}};
    while (stream.size() < (1u << 20)) {
        for (const auto &m : kMix) {
            std::vector<uint8_t> plain(m.length, 0x33);
            const auto p = wire::InboundProtection(m.code);
            std::vector<uint8_t> pkt(wire::kHeaderSize + wire::ProtectedLength(p, m.length));
            wire::ProtectPacket(pkt.data(), m.code, 0, p, plain.data(), plain.size(), rk);
            stream.insert(stream.end(), pkt.begin(), pkt.end());
            ++packets;
        }
    }
    std::vector<uint8_t> buffer(wire::kWireBufferSize), work(wire::kWireBufferSize);
    for (auto _ : state) {
        size_t fill = 0;
        for (size_t at = 0; at < stream.size();) {
            const size_t n = std::min<size_t>(8192, stream.size() - at);
            std::memcpy(buffer.data() + fill, stream.data() + at, n);
            at += n;
            fill += n;
            fill = wire::CutFrames(buffer.data(), fill, buffer.size(), [&](wire::PacketHeader &h) {
                       const auto p = wire::InboundProtection(h.Code());
                       wire::UnprotectPayload(p, h.PadCount(), h.Payload(),
                                              h.TotalLength() - wire::kHeaderSize, rk, work.data());
                       return true;
                   }).kept;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * packets));
}

BENCHMARK(SeedOurs)->Arg(64)->Arg(560)->Arg(4096);
BENCHMARK(SeedOpenSsl)->Arg(64)->Arg(560)->Arg(4096);
BENCHMARK(SeedOursDecrypt)->Arg(560);
BENCHMARK(SeedOpenSslDecrypt)->Arg(560);
BENCHMARK(MaskMedia)->Arg(60)->Arg(1200)->Arg(65536);
BENCHMARK(FrameMixedStream);

// Keeps every run's bytes per second so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the output is read in logs more often than on a terminal.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end())
                rates[r.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nSEED, ours / OpenSSL (same run, same buffers):\n");
    for (const auto &[name, rate] : reporter.rates) {
        std::string other = name;
        bool found = false;
        for (auto [ours, theirs] :
             {std::pair<const char *, const char *>{"SeedOursDecrypt/", "SeedOpenSslDecrypt/"},
              std::pair<const char *, const char *>{"SeedOurs/", "SeedOpenSsl/"}}) {
            if (name.rfind(ours, 0) == 0) {
                other = theirs + name.substr(std::strlen(ours));
                found = true;
                break;
            }
        }
        if (!found)
            continue;
        auto it = reporter.rates.find(other);
        if (it != reporter.rates.end() && it->second > 0)
            std::printf("  %-24s %7.1f MB/s vs %7.1f MB/s  ratio %.2f\n", name.c_str(), rate / 1e6,
                        it->second / 1e6, rate / it->second);
    }
    benchmark::Shutdown();
    return 0;
}
