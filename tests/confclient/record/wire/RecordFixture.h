// Record files built with the real writer in memory, and a playback that journals what it
// hands on. Shared by the record file tests, the fuzz seeds and the bench.
#pragma once

#include "net/wire/WireBytes.h"
#include "record/wire/RecordFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace recordtest {

using wire::record::Bytes;

// A file being written: head at Begin, records appended at given ticks, Finish copies the index
// behind the data as the client does when a recording stops.
struct FileBuilder {
    wire::record::MemorySink data, index;
    wire::record::RecordWriter writer{data, index};

    explicit FileBuilder(uint16_t version = 5786, uint32_t now = 1700000000u) {
        writer.Begin(version, now, 0);
    }
    uint32_t Add(uint16_t code, const Bytes &body, uint32_t tick, bool key = false) {
        return writer.Append(code, body.data(), body.size(), key, tick);
    }
    // The product-name record as the snapshot writes it first.
    void AddProductName(const std::u16string &name, uint32_t tick = 0) {
        Bytes b(64);
        wire::StoreUtf16Field(b.data(), 32, name);
        Add(wire::record::REC_PRODUCT_NAME, b, tick);
    }
    Bytes Finish(uint32_t tick, uint32_t now = 1700000100u) {
        writer.Finish(now, tick);
        Bytes file = data.bytes;
        file.insert(file.end(), index.bytes.begin(), index.bytes.end());
        return file;
    }
    // A file whose recording never stopped: no closing record, no index.
    Bytes Unfinished() const { return data.bytes; }
};

inline Bytes Body(std::initializer_list<uint8_t> bytes) {
    return Bytes(bytes);
}
// A media body: the sender's channel, then the frame.
inline Bytes Media(uint16_t channel, uint8_t fill, size_t size = 6) {
    Bytes b(2 + size, fill);
    wire::StoreLE16(b.data(), channel);
    return b;
}

struct Played {
    uint16_t code;
    bool seeking;
    uint32_t position;
    uint8_t first; // first body byte, 0 for an empty body
};

class JournalPlayback : public wire::record::RecordPlayback {
public:
    std::vector<Played> played;
    std::vector<uint32_t> events;
    struct MediaEntry {
        uint16_t channel;
        uint32_t offset;
        uint16_t code;
    };
    std::vector<MediaEntry> media;

    std::vector<uint16_t> Codes(bool seeking) const {
        std::vector<uint16_t> out;
        for (const Played &p : played)
            if (p.seeking == seeking)
                out.push_back(p.code);
        return out;
    }

protected:
    void OnPlayEvent(uint32_t code) override { events.push_back(code); }
    void OnPlayPacket(uint16_t code, const uint8_t *body, uint32_t length, bool seeking,
                      uint32_t position) override {
        played.push_back({code, seeking, position, length ? body[0] : uint8_t{0}});
    }
    void AddMediaIndex(uint16_t channel, uint32_t offset, uint16_t code) override {
        std::erase_if(media, [&](const MediaEntry &m) { return m.channel == channel && m.code == code; });
        media.push_back({channel, offset, code});
    }
    uint32_t FindMediaIndex(uint16_t channel, uint16_t code) override {
        for (const MediaEntry &m : media)
            if (m.channel == channel && m.code == code)
                return m.offset;
        return 0xFFFFFFFFu;
    }
};

} // namespace recordtest
