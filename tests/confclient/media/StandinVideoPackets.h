// Test equipment shared by the received-video tests: the packets that the stand-in encoders of
// the program's folder make of a few frames of a small test picture.
#pragma once

#include "TestSupport.h"
#include "library/BLCodecAbstract.h"

#include <cstdint>
#include <string>
#include <vector>

using StandinPackets = std::vector<std::vector<uint8_t>>;

// The packets of n frames of a 64 x 48 I420 picture from the codec of that library; empty when
// the encoder cannot be opened or fails.
inline StandinPackets EncodeStandinFrames(const wchar_t *library, uint16_t codec, int frames) {
    CBLEncoder encoder;
    const std::wstring path = testsupport::BinFolder() + L"\\" + library;
    StandinPackets packets;
    if (!encoder.Open(path.c_str(), codec, L"packet=300;", 64, 48))
        return packets;
    std::vector<uint8_t> picture(64 * 48 * 3 / 2), out(picture.size());
    for (int f = 0; f < frames; ++f) {
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<uint8_t>(i * 5 + static_cast<size_t>(f));
        if (!encoder.Encode(64, 48, L"I420", static_cast<int32_t>(picture.size()), picture.data(),
                            out.data()))
            return {};
        size_t at = 0;
        for (uint32_t i = 0; i < encoder.LastOutput().count; ++i) {
            const uint32_t size = encoder.LastOutput().sizes[i];
            packets.emplace_back(out.begin() + static_cast<ptrdiff_t>(at),
                                 out.begin() + static_cast<ptrdiff_t>(at + size));
            at += size;
        }
    }
    return packets;
}
