// The cost of the client's encoder wrapper: the same 640 x 480 I420 frames are encoded by
// CBLEncoder::Encode and by the stand-in codec's own Encode called directly (the wrapper's lock,
// checks and output record against nothing), and the stand-in's Encode is set against a plain
// copy of each frame, so a slow stand-in cannot hide the wrapper's cost. Each case runs in
// batches interleaved with the others; the fastest batch of each counts. Prints both ratios
// with their targets and fails when one is missed. Run under Wine by `make bench`.
//   codec_bench [frames per batch, default 200] [batches, default 15]
#include "library/BLCodecAbstract.h"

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

std::wstring BinFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Seconds of one batch of `frames` calls of encode(frame index).
double Batch(int frames, const std::function<bool(int)> &encode) {
    LARGE_INTEGER start, end;
    ::QueryPerformanceCounter(&start);
    for (int i = 0; i < frames; ++i)
        if (!encode(i % kDistinctFrames))
            return -1;
    ::QueryPerformanceCounter(&end);
    return Seconds(start, end);
}
} // namespace

int main(int argc, char **argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    const int batches = argc > 2 ? std::atoi(argv[2]) : 15;
    if (frames < 1 || frames > 100000 || batches < 1 || batches > 1000) {
        std::fprintf(stderr, "usage: codec_bench [frames per batch 1..100000] [batches 1..1000]\n");
        return 2;
    }
    const std::wstring library = BinFolder() + L"\\BLLibrary04U.dll";

    std::vector<std::vector<uint8_t>> input(kDistinctFrames, std::vector<uint8_t>(kFrameBytes));
    for (int f = 0; f < kDistinctFrames; ++f)
        for (int32_t i = 0; i < kFrameBytes; ++i)
            input[f][static_cast<size_t>(i)] = static_cast<uint8_t>(i / kWidth + i % kWidth + f * 13);
    std::vector<uint8_t> output(kFrameBytes);

    CBLEncoder client;
    if (!client.Open(library.c_str(), kCodecH264RtpEncoder, L"speed=1;", kWidth, kHeight)) {
        std::fprintf(stderr, "codec_bench: the encoder did not open (0x%08lx)\n",
                     static_cast<unsigned long>(client.GetLastErrorCode()));
        return 1;
    }
    CBLObjectPtr<IBLVideoEncoder> direct;
    if (!direct.Load(library.c_str(), GetCodecExportName(kCodecH264RtpEncoder)) ||
        !direct->SetOption(L"speed=1;") || !direct->Init({5, 64000, kCodecMaxPayload, kWidth, kHeight})) {
        std::fprintf(stderr, "codec_bench: the stand-in codec did not start\n");
        return 1;
    }
    EncodeOutput directOutput = {};

    const auto copy = [&](int f) {
        std::memcpy(output.data(), input[f].data(), kFrameBytes);
        return output[0] == input[f][0];
    };
    const auto standin = [&](int f) {
        return direct->Encode(input[f].data(), kFrameBytes, {kWidth, kHeight, L"I420", 0}, output.data(),
                              kFrameBytes, &directOutput) != FALSE;
    };
    const auto wrapped = [&](int f) {
        return client.Encode(kWidth, kHeight, L"I420", kFrameBytes, input[f].data(), output.data()) != FALSE;
    };

    double best[3] = {1e30, 1e30, 1e30};
    const std::function<bool(int)> cases[3] = {copy, standin, wrapped};
    for (int b = 0; b < batches; ++b)
        for (int c = 0; c < 3; ++c) {
            const double took = Batch(frames, cases[c]);
            if (took < 0) {
                std::fprintf(stderr, "codec_bench: an encode failed\n");
                return 1;
            }
            best[c] = std::min(best[c], took);
        }

    const double perFrame[3] = {best[0] / frames * 1e6, best[1] / frames * 1e6, best[2] / frames * 1e6};
    std::printf("codec_bench: %d x %d I420, %d frames a batch, best of %d batches\n", kWidth, kHeight, frames,
                batches);
    std::printf("  plain copy              %8.1f us/frame\n", perFrame[0]);
    std::printf("  stand-in Encode         %8.1f us/frame\n", perFrame[1]);
    std::printf("  CBLEncoder::Encode      %8.1f us/frame\n", perFrame[2]);
    const double wrapperRatio = best[1] / best[2];
    const double standinRatio = best[0] / best[1];
    const bool wrapperOk = wrapperRatio >= 0.95, standinOk = standinRatio >= 0.25;
    std::printf("  CBLEncoder::Encode / stand-in Encode (speed): %.3f (target >= 0.95) %s\n", wrapperRatio,
                wrapperOk ? "ok" : "MISSED");
    std::printf("  stand-in Encode / plain copy (speed):         %.3f (target >= 0.25) %s\n", standinRatio,
                standinOk ? "ok" : "MISSED");
    return wrapperOk && standinOk ? 0 : 1;
}
