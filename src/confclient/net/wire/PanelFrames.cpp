// The control-panel protocol's bytes. Portable: no windows.h.
#include "PanelFrames.h"

#include "WireBytes.h"

#include <algorithm>

namespace wire {

size_t PanelUtf8ToWide(const uint8_t *src, size_t srcBytes, char16_t *dst, size_t dstUnits) {
    size_t written = 0;
    size_t i = 0;
    while (i < srcBytes && written < dstUnits) {
        const uint8_t lead = src[i++];
        // The number of leading one bits is the sequence length: 0 for ASCII, 2 for 0xC3, 3 for
        // 0xE2. The bound of 8 ends the count for 0xFF, where no zero bit would.
        int ones = 0;
        while (ones < 8 && (lead & (0x80u >> ones)))
            ++ones;
        if (ones == 1 || ones > 6)
            continue; // a continuation byte or no lead byte at all: skipped
        uint32_t code = lead;
        if (ones >= 2) {
            // The lead byte keeps the bits below its length marker, and each following byte adds
            // six more. E2 82 AC has three leading ones, so the mask is 0x0F: 0x2, then 0x82, then
            // 0x20AC. Six bytes give at most 31 bits, which still fit code.
            code = lead & ((1u << (7 - ones)) - 1u);
            for (int k = 1; k < ones; ++k) {
                // The units already written stay valid and are counted, but no NUL is added after
                // them, so callers must go by the returned count.
                if (i >= srcBytes || (src[i] & 0xC0u) != 0x80u)
                    return written; // a sequence cut short ends the text
                code = code << 6 | (src[i++] & 0x3Fu);
            }
        }
        // One UTF-16 unit per character: what lies beyond the first plane is shown as a space.
        dst[written++] = code > 0xFFFF ? u' ' : static_cast<char16_t>(code);
        // The test comes after the store, so the NUL is part of the returned count.
        if (code == 0)
            break;
    }
    return written;
}

std::u16string PanelUtf8ToWide(std::span<const uint8_t> src) {
    // Never more units than bytes.
    std::u16string out(src.size(), u'\0');
    const size_t n = PanelUtf8ToWide(src.data(), src.size(), out.data(), out.size());
    out.resize(n);
    // The conversion counts a NUL it met as a unit; it is taken off here so that size() is the
    // length of the text alone.
    while (!out.empty() && out.back() == u'\0')
        out.pop_back();
    return out;
}

size_t PanelWideToUtf8(const char16_t *src, size_t srcUnits, uint8_t *dst, size_t dstBytes) {
    size_t written = 0;
    for (size_t i = 0; i < srcUnits; ++i) {
        const uint32_t c = src[i];
        const size_t need = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        // Stopping here, instead of trying a shorter character further on, keeps the output an
        // unbroken prefix of the text. written never passes dstBytes, so the subtraction cannot
        // wrap.
        if (dstBytes - written < need)
            break;
        if (need == 1) {
            dst[written++] = static_cast<uint8_t>(c);
        } else if (need == 2) {
            dst[written++] = static_cast<uint8_t>(0xC0 | c >> 6);
            dst[written++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        } else {
            // For 0x20AC the three bytes are 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, that is E2 82 AC.
            dst[written++] = static_cast<uint8_t>(0xE0 | c >> 12);
            dst[written++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
            dst[written++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        }
        if (c == 0)
            break;
    }
    return written;
}

// The bytes "ab", 0, 0, "c", 0, CR give the two fields "ab" and "c": the second 0 is stepped over
// and the CR ends the list.
std::vector<std::u16string> SplitPanelArguments(std::span<const uint8_t> args) {
    std::vector<std::u16string> fields;
    size_t i = 0;
    while (i < args.size()) {
        // The CR is looked for only where a field would start; inside a field it is an ordinary
        // character and stays in the text.
        if (args[i] == kPanelCR)
            break;
        if (args[i] == 0) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < args.size() && args[end] != 0)
            ++end;
        // A field whose bytes convert to nothing is still added as an empty string, so the fields
        // behind it keep their positions.
        fields.push_back(PanelUtf8ToWide(args.subspan(i, end - i)));
        // For a last field without its NUL this is one past the size, which ends the loop just the
        // same.
        i = end + 1;
    }
    return fields;
}

// The length in bytes 2 and 3 is not looked at again: the span's size is taken as the frame's end,
// as CutPanelFrames cut it.
std::optional<PanelCommand> ReadPanelCommand(std::span<const uint8_t> frame) {
    if (frame.size() < 4 || frame[0] != kPanelStart)
        return std::nullopt;
    size_t space = 4;
    while (space < frame.size() && frame[space] != ' ')
        ++space;
    // The word may be empty (a ' ' right at byte 4), but without any ' ' there is no command.
    if (space >= frame.size())
        return std::nullopt;
    PanelCommand command;
    command.type = frame[1];
    const std::u16string word = PanelUtf8ToWide(frame.subspan(4, space - 4));
    // Only ASCII words are known; any other character keeps the word from matching one.
    for (char16_t c : word)
        command.word.push_back(c < 0x80 ? static_cast<char>(c) : '\x7F');
    // args is a view into the frame, not a copy. In an onFrame callback the command must therefore
    // be used up before the callback returns.
    command.args = frame.subspan(space + 1);
    return command;
}

std::optional<uint8_t> PanelRawByte(std::span<const uint8_t> args, size_t at, bool needCR) {
    if (at >= args.size())
        return std::nullopt;
    // at is known to be below the size here, so the subtraction cannot wrap, however large the
    // caller's at was.
    if (needCR && (args.size() - at < 2 || args[at + 1] != kPanelCR))
        return std::nullopt;
    return args[at];
}

std::optional<uint16_t> PanelRawWord(std::span<const uint8_t> args, size_t at, bool needCR) {
    if (at >= args.size() || args.size() - at < 2)
        return std::nullopt;
    if (needCR && (args.size() - at < 3 || args[at + 2] != kPanelCR))
        return std::nullopt;
    // The high byte comes first: 06 40 reads as 0x0640, which is 1600.
    return static_cast<uint16_t>(args[at] << 8 | args[at + 1]);
}

std::vector<uint8_t> BuildPanelFrame(uint8_t type, std::string_view word, std::span<const uint8_t> data) {
    const size_t total = kPanelMinFrame + word.size() + data.size();
    // Checked before the total is narrowed to 16 bits for the length field, which would otherwise
    // silently wrap.
    if (total > kPanelMaxFrame)
        return {};
    std::vector<uint8_t> frame(total);
    frame[0] = kPanelStart;
    frame[1] = type;
    StoreLE16(frame.data() + 2, static_cast<uint16_t>(total));
    size_t at = 4;
    for (char c : word)
        frame[at++] = static_cast<uint8_t>(c);
    frame[at++] = ' ';
    for (uint8_t b : data)
        frame[at++] = b;
    // at is now the last index. "CONF" with 2 data bytes has a total of 12: word at 4 to 7, ' ' at
    // 8, data at 9 and 10, CR at 11.
    frame[at] = kPanelCR;
    return frame;
}

std::vector<uint8_t> PanelAckByte(std::string_view word, uint8_t value) {
    const uint8_t data[1] = {value};
    return BuildPanelFrame(kPanelAck, word, data);
}

std::vector<uint8_t> PanelAckWord(std::string_view word, uint16_t value) {
    uint8_t data[2];
    StoreLE16(data, value);
    return BuildPanelFrame(kPanelAck, word, data);
}

std::vector<uint8_t> PanelNak(std::string_view word, uint16_t code) {
    uint8_t data[2];
    StoreLE16(data, code);
    return BuildPanelFrame(kPanelNak, word, data);
}

void AppendPanelListEntry(std::vector<uint8_t> &out, const PanelListEntry &entry, size_t maxBytes) {
    uint8_t index[2];
    StoreLE16(index, entry.index);
    out.insert(out.end(), index, index + 2);
    size_t units = 0;
    // Counting only up to the NUL keeps the conversion from writing one itself. Both closing zeros
    // are added below, so they are there even when the text is cut: index 5 with "Al" gives 05 00
    // 41 6C 00 00.
    while (units < entry.text.size() && entry.text[units] != u'\0')
        ++units;
    // Whole characters only: the conversion stops before one that would pass maxBytes.
    std::vector<uint8_t> text(maxBytes);
    const size_t n = PanelWideToUtf8(entry.text.data(), units, text.data(), text.size());
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    out.push_back(0); // the text's terminator
    out.push_back(0); // the entry's end
}

std::vector<std::vector<uint8_t>> BuildPanelConfFrames(const std::vector<PanelListEntry> &confs) {
    std::vector<std::vector<uint8_t>> frames;
    size_t next = 0;
    // The body runs once even for an empty list, which gives the one empty frame; 1001 entries
    // give frames of 500, 500 and 1. An entry takes at most 2 + 127 + 2 = 131 bytes, so a full
    // frame is at most 65500 + 10 bytes and stays within kPanelMaxFrame. Raising either constant
    // needs this sum checked again, as BuildPanelFrame answers an oversized frame with an empty
    // one.
    do {
        std::vector<uint8_t> data;
        const size_t end = std::min(confs.size(), next + kPanelConfEntriesPerFrame);
        for (; next < end; ++next)
            AppendPanelListEntry(data, confs[next], kPanelConfTitleBytes);
        frames.push_back(BuildPanelFrame(kPanelAck, "CONF", data));
    } while (next < confs.size());
    return frames;
}

std::vector<uint8_t> BuildPanelUserFrame(const std::vector<PanelListEntry> &users) {
    // 17408 - 10 leaves 17398 bytes for entries of at most 35 bytes each, so 497 users with the
    // longest names fit.
    const size_t room = kPanelUserFrameMax - (kPanelMinFrame + 4); // "USER"
    std::vector<uint8_t> data;
    std::vector<uint8_t> entry;
    for (const PanelListEntry &user : users) {
        entry.clear();
        AppendPanelListEntry(entry, user, kPanelUserNameBytes);
        // Goes on instead of stopping, since a later user with a shorter name may still fit.
        if (data.size() + entry.size() > room)
            continue;
        data.insert(data.end(), entry.begin(), entry.end());
    }
    return BuildPanelFrame(kPanelAck, "USER", data);
}

} // namespace wire

namespace wire {

// True means foreign, the opposite sense of CutPanelFrames' onSkipped, where false stops the cut.
// Before the first frame a single skipped byte is enough; afterwards stray bytes are tolerated
// unless this one run holds the whole version text.
bool IsForeignPanelStream(std::span<const uint8_t> skipped, bool framedBefore) {
    if (skipped.empty())
        return false;
    if (!framedBefore)
        return true;
    constexpr std::string_view kHttp = "HTTP/1.";
    const std::string_view text(reinterpret_cast<const char *>(skipped.data()), skipped.size());
    return text.find(kHttp) != std::string_view::npos;
}

} // namespace wire
