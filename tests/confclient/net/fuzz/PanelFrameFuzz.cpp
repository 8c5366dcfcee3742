// libFuzzer target for the control panel's receive side: the input is cut into receive chunks
// and framed in a small buffer as the panel's receive thread does it; every frame is read as
// the dispatcher reads it (word, fields, raw values), and its word is answered.
#include "net/wire/PanelFrames.h"

#include "FuzzChunks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
constexpr size_t kCapacity = 2048; // small, so that the full-buffer path is reached too
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<uint8_t> buffer(kCapacity);
    FeedInChunks(data, size, 61, buffer, [&](size_t fill) {
        const bool kept =
            wire::CutPanelFrames(buffer.data(), fill, buffer.size(), [](std::span<const uint8_t> frame) {
                const auto command = wire::ReadPanelCommand(frame);
                if (!command)
                    return;
                const auto fields = wire::SplitPanelArguments(command->args);
                std::vector<wire::PanelListEntry> entries;
                for (const auto &f : fields)
                    entries.push_back({static_cast<uint16_t>(f.size()), f});
                (void)wire::BuildPanelUserFrame(entries);
                (void)wire::PanelRawByte(command->args, 0, true);
                (void)wire::PanelRawWord(command->args, 0, true);
                (void)wire::PanelRawWord(command->args, 2, false);
                if (command->args.size() > 2)
                    (void)wire::SplitPanelArguments(command->args.subspan(2));
                (void)wire::PanelNak(command->word, 1600);
            });
        if (!kept)
            fill = 0;
        if (fill == kCapacity) // cannot happen: a full buffer is either cut or discarded
            __builtin_trap();
        return fill;
    });
    return 0;
}
