// Seeking in a conference record file: through its index against a full scan of the same data
// (the same file without its index, as a recording that never stopped is sought). The file is
// ten minutes of a room made by the real writer: video at 25 frames a second with a key frame
// every 2 s, voice every 20 ms and a control record every 100 ms. Prints the time per seek of
// both and their ratio.
#include "../tests/confclient/record/wire/RecordFixture.h"

#include <chrono>
#include <cstdio>

namespace {

using namespace wire::record;

class CountingPlayback final : public recordtest::JournalPlayback {
public:
    size_t replayed = 0;

protected:
    void OnPlayPacket(uint16_t, const uint8_t *, uint32_t, bool, uint32_t) override { ++replayed; }
};

recordtest::Bytes TenMinutes(bool stopped) {
    recordtest::FileBuilder f;
    f.AddProductName(u"Velmora");
    f.Add(301, recordtest::Bytes(674), 0);
    for (uint32_t ms = 0; ms < 600000; ms += 20) {
        f.Add(1000, recordtest::Media(1, 1, 60), ms);
        if (ms % 40 == 0)
            f.Add(2010, recordtest::Media(2, 2, 1200), ms, ms % 2000 == 0);
        if (ms % 100 == 0)
            f.Add(411, recordtest::Bytes(8, 3), ms);
    }
    return stopped ? f.Finish(600000) : f.Unfinished();
}

double SecondsPerSeek(const recordtest::Bytes &file, int rounds, size_t &replayed) {
    MemorySource source(file.data(), file.size());
    CountingPlayback p;
    p.Open(source);
    p.playing = true;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        p.replayed = 0;
        p.media.clear();
        p.SeekTo(false, 300); // backward: from the beginning
        replayed = p.replayed;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

} // namespace

int main() {
    const recordtest::Bytes indexed = TenMinutes(true), scanned = TenMinutes(false);
    size_t viaIndex = 0, viaScan = 0;
    const double index = SecondsPerSeek(indexed, 200, viaIndex);
    const double scan = SecondsPerSeek(scanned, 20, viaScan);
    std::printf("record seek to 5 min in a %.1f MB file of 10 min\n", indexed.size() / 1e6);
    std::printf("  through the index %9.3f ms  (%zu control records replayed)\n", index * 1e3, viaIndex);
    std::printf("  full scan         %9.3f ms  (%zu control records replayed)\n", scan * 1e3, viaScan);
    std::printf("  ratio scan/index  %9.1f\n", scan / index);
    return 0;
}
