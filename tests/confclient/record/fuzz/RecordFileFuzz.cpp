// libFuzzer target for the record file reader: the input is a whole file. It is opened, its
// preamble read (agenda and skin attachments, product name), played to a time, sought forward
// and backward through its index, its media replayed since a key frame, and every record handed
// on goes through the conversions of the old version the file claims.
#include "record/wire/RecordConvert.h"
#include "record/wire/RecordFile.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace wire::record;

class FuzzPlayback final : public RecordPlayback {
public:
    uint16_t version = 0;
    uint32_t mediaOffset = 0xFFFFFFFFu;

protected:
    void OnPlayEvent(uint32_t) override {}
    void OnPlayPacket(uint16_t code, const uint8_t *body, uint32_t length, bool, uint32_t) override {
        if (IsConfRecordCode(code))
            (void)ConvertConfRecord(body, length, ConfLayoutFor(version), IsConfHeadOnlyCode(code),
                                    DecodeLatin1);
        if (IsChannelRecordCode(code))
            (void)ChannelRecordFromBody(version, body, length, DecodeLatin1);
        if (code == 460 || code == 461)
            (void)ConvertChatRecord(body, length, ChatLayoutFor(version), nullptr, DecodeLatin1);
        if (code == 3000 || code == 3100)
            (void)ConvertOldBoardPacket(body, length, DecodeLatin1);
        OldConfState state;
        (void)ApplyOldStateRecord(code, body, length, state);
    }
    void AddMediaIndex(uint16_t, uint32_t offset, uint16_t) override { mediaOffset = offset; }
    uint32_t FindMediaIndex(uint16_t, uint16_t) override { return mediaOffset; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    MemorySource source(data, size);
    FuzzPlayback p;
    if (p.Open(source) != kRecordDone)
        return 0;
    p.version = p.Head().version;
    size_t attached = 0;
    p.ReadAgendaAttachments([&](const Attachment &a) { attached += a.size + a.name.size(); });
    p.ReadSkinAttachments([&](const Attachment &a) { attached += a.size + a.name.size(); });
    std::u16string name;
    p.CheckProduct(u"Velmora", name);
    p.playing = true;
    p.PlayUntil(0, true);
    p.PlayUntil(1500, false);
    p.SeekTo(true, 2);
    if (p.mediaOffset != 0xFFFFFFFFu)
        p.ReplayMediaSince(p.mediaOffset);
    p.SeekTo(false, 1);
    p.playing = true;
    p.PlayUntil(0xFFFFFFFFu, false);
    return attached == 0xFFFFFFFFu; // keeps the callbacks' work observable
}
