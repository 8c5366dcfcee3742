// The receive route of room video: stand-in H.264 packets offered on another thread to the video
// grid (the forwarder's hand-over: copy, queue, one posted drain), drained on this thread into
// the pane and its stand-in receive control, against the same packets given to a stand-in
// receive control's PutData and Decode directly on this thread. Each case runs in batches
// interleaved with the other; the fastest batch of each counts. Prints packets per second of
// both and their ratio with its target (the route keeps at least half the direct rate), and
// fails when it is missed. Run under Wine by `make bench`.
//   receive_route_bench [frames per batch, default 200] [batches, default 5]
#include "StandinVideoPackets.h"

#include "classlib/WinApp.h"
#include "media/BLVideo_Recv.h"
#include "media/RoomVideoViewDlg.h"
#include "people/RoomUserInfo.h"
#include "session/IConfDlg.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

constexpr DISPID kDecodedCount = 0x6012;
constexpr uint16_t kChannel = 3;

class BenchSession final : public IConfDlg {
public:
    void InitLobbyBoard() override {}
};

bool Register(const std::wstring &file) {
    return SUCCEEDED(
        testsupport::CallLibraryEntry(testsupport::BinFolder() + L"\\" + file, "DllRegisterServer"));
}

// Handles this thread's messages until the condition holds (false after 30 s).
bool PumpUntil(const std::function<bool()> &done) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (::GetTickCount() - start > 30000)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    return true;
}

double Seconds(const std::function<bool()> &run) {
    LARGE_INTEGER start, end, frequency;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    if (!run())
        return -1;
    ::QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

int main(int argc, char **argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int batches = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (FAILED(::OleInitialize(nullptr)) || !Register(L"BLVideoU.ocx")) {
        std::printf("receive_route_bench: the stand-in video control could not be registered\n");
        return 1;
    }
    const HMODULE library = ::LoadLibraryW((testsupport::BinFolder() + L"\\Dialex_Eng.dll").c_str());
    classlib::AfxSetResourceHandle(library);
    const StandinPackets packets = EncodeStandinFrames(L"BLLibrary04U.dll", kCodecH264RtpEncoder, frames);
    if (!library || packets.empty()) {
        std::printf("receive_route_bench: no language library or no packets\n");
        return 1;
    }

    BenchSession session;
    CRoomUserInfo users;
    S_ROOMUSERINFO user;
    user.channel = kChannel;
    user.userIndex = 30;
    user.name = L"Bench";
    users.Add(user);
    session.roomUsers = &users;
    session.roomType = 17;
    session.viewMode = 0;
    session.camState.channelType[kChannel] = 1;
    CRoomVideoViewDlg grid(nullptr);
    if (!grid.Create(CRoomVideoViewDlg::kTemplate, nullptr)) {
        std::printf("receive_route_bench: the grid could not be made\n");
        return 1;
    }
    session.videoView = &grid;
    grid.CreatePanes(static_cast<uint16_t>(session.GetVideoCount(0)));
    grid.ShowUserVideo(kChannel, user.name, 0xFFFF);
    CRVideoDlg *pane = grid.GetVideoWindow(kChannel);

    HWND hostWindow = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
    CBLVideo_Recv direct;
    if (!pane || !pane->ready || !hostWindow ||
        !direct.Create(hostWindow, RECT{0, 0, 320, 240}, 1012, nullptr) || !direct.Initialize(0) ||
        !direct.LoadDecoder(L"BLLibrary01U.dll", kCodecH264RtpDecoder, L"")) {
        std::printf("receive_route_bench: the receive controls could not be prepared\n");
        return 1;
    }

    double bestRoute = 0, bestDirect = 0;
    for (int b = 0; b < batches; ++b) {
        const long target = pane->Control().CallLong(kDecodedCount) + frames;
        const double route = Seconds([&] {
            std::thread dispatch([&] {
                for (const auto &p : packets)
                    grid.OnMediaFrame(2010, kChannel, p.data(), static_cast<UINT>(p.size()));
            });
            const bool done = PumpUntil([&] { return pane->Control().CallLong(kDecodedCount) >= target; });
            dispatch.join();
            return done;
        });
        const double plain = Seconds([&] {
            for (const auto &p : packets) {
                direct.PutData(p.data(), static_cast<long>(p.size()));
                direct.Decode();
            }
            return true;
        });
        if (route <= 0 || plain <= 0) {
            std::printf("receive_route_bench: batch %d did not finish\n", b);
            return 1;
        }
        bestRoute = std::max(bestRoute, static_cast<double>(packets.size()) / route);
        bestDirect = std::max(bestDirect, static_cast<double>(packets.size()) / plain);
    }
    const double ratio = bestRoute / bestDirect;
    std::printf("receive route: %.0f packets/s through forwarder, queue, drain, pane and control; %.0f "
                "packets/s straight into the control; ratio %.2f (target at least 0.50)\n",
                bestRoute, bestDirect, ratio);
    session.videoView = nullptr;
    grid.DestroyWindow();
    direct.DestroyControl();
    ::DestroyWindow(hostWindow);
    session.roomUsers = nullptr;
    return ratio >= 0.5 ? 0 : 1;
}
