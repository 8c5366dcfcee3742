// The cost of the own video's send path: 640 x 480 I420 frames go through CSVideoDlg::OnFrame
// (the stand-in encoder, the packet walk, the connection's real senders and send queues, the
// queues drained as the send thread would) and, for comparison, through a plain copy of the same
// frame, and the connection's senders alone with the same number of packets. Each case runs in
// batches interleaved with the others; the fastest batch of each counts.
// Prints the ratio with its target (a frame may cost at most thirty copies of itself) and fails
// when it is missed. Run under Wine by `make bench`.
//   send_path_bench [frames per batch, default 100] [batches, default 9]
#include "media/SVideoDlg.h"
#include "net/VLInterface.h"
#include "session/IConfDlg.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kFrameBytes = kWidth * kHeight * 3 / 2;
constexpr int kDistinctFrames = 8;

class BenchSession final : public IConfDlg {
public:
    void InitLobbyBoard() override {}
};

void NoVoice(WORD, MediaPacketView *) {}

std::wstring BinFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

double Batch(int frames, const std::function<bool(int)> &step) {
    LARGE_INTEGER start, end, frequency;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    for (int i = 0; i < frames; ++i)
        if (!step(i % kDistinctFrames))
            return -1;
    ::QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

int main(int argc, char **argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 100;
    const int batches = argc > 2 ? std::atoi(argv[2]) : 9;
    if (frames < 1 || frames > 100000 || batches < 1 || batches > 1000) {
        std::fprintf(stderr, "usage: send_path_bench [frames per batch 1..100000] [batches 1..1000]\n");
        return 2;
    }
    std::vector<std::vector<uint8_t>> input(kDistinctFrames, std::vector<uint8_t>(kFrameBytes));
    for (int f = 0; f < kDistinctFrames; ++f)
        for (int32_t i = 0; i < kFrameBytes; ++i)
            input[f][static_cast<size_t>(i)] = static_cast<uint8_t>(i / kWidth + i % kWidth + f * 13);
    std::vector<uint8_t> output(kFrameBytes);

    BenchSession session;
    session.inRoom = 1;
    session.roomType = 1;
    session.myChannel = 0;
    session.roomUserCount = 2;
    CVLInterface::Ptr conn(new CVLInterface(&session, nullptr, &NoVoice));
    conn->SetRoomChannel(0, 1);
    session.conn = conn.get();

    CSVideoDlg video(0, nullptr);
    video.OpenEncoders(kWidth, kHeight, FALSE);
    if (!video.normalOpened) {
        std::fprintf(stderr, "send_path_bench: the encoder did not open from %ls\n", BinFolder().c_str());
        return 1;
    }
    size_t packets = 0;
    const auto copy = [&](int f) {
        std::memcpy(output.data(), input[f].data(), kFrameBytes);
        return output[0] == input[f][0];
    };
    const auto send = [&](int f) {
        video.OnFrame(input[f].data(), kFrameBytes, L"I420", kWidth, kHeight, 0);
        size_t taken = 0;
        while (PacketHeader *p = conn->TakeNextPacket()) {
            CVLSocket::FreePacket(p);
            ++taken;
        }
        packets += taken;
        return taken > 0;
    };

    // The connection alone: 88 packets of the encoder's size handed to the sender and drained.
    std::vector<uint8_t> packet(1310, 0x5A);
    const auto connOnly = [&](int) {
        for (int i = 0; i < 88; ++i)
            conn->SendVideoFrame(packet.data(), i == 0, static_cast<UINT>(packet.size()), 1, TRUE);
        size_t taken = 0;
        while (PacketHeader *p = conn->TakeNextPacket()) {
            CVLSocket::FreePacket(p);
            ++taken;
        }
        return taken > 0;
    };
    double best[3] = {1e30, 1e30, 1e30};
    const std::function<bool(int)> cases[3] = {copy, send, connOnly};
    for (int b = 0; b < batches; ++b)
        for (int c = 0; c < 3; ++c) {
            const double took = Batch(frames, cases[c]);
            if (took < 0) {
                std::fprintf(stderr, "send_path_bench: a frame sent no packet\n");
                session.conn = nullptr;
                return 1;
            }
            best[c] = std::min(best[c], took);
        }
    session.conn = nullptr;

    std::printf(
        "send_path_bench: %d x %d I420, %d frames a batch, best of %d batches, %.1f packets a frame\n",
        kWidth, kHeight, frames, batches,
        static_cast<double>(packets) / (static_cast<double>(frames) * batches));
    std::printf("  plain copy               %8.1f us/frame\n", best[0] / frames * 1e6);
    std::printf("  CSVideoDlg::OnFrame      %8.1f us/frame\n", best[1] / frames * 1e6);
    std::printf("  88 packets, sender only  %8.1f us/frame\n", best[2] / frames * 1e6);
    const double ratio = best[0] / best[1];
    const bool ok = ratio >= 1.0 / 30;
    std::printf("  send path / plain copy (speed): %.4f (target >= 0.0333) %s\n", ratio,
                ok ? "ok" : "MISSED");
    return ok ? 0 : 1;
}
