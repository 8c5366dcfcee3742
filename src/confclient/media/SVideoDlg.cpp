#include "SVideoDlg.h"

#include "MediaResourceIds.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include <algorithm>
#include <iterator>

namespace {
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";

// The capture sizes from the largest down; a camera start begins at the session's size.
constexpr SIZE kCaptureSizes[] = {{1920, 1080}, {1280, 720}, {720, 480}, {640, 480}, {320, 240}};
constexpr SIZE kFallbackSize = {320, 240};
} // namespace

CSVideoDlg::CSVideoDlg(int k, int) : CDialog(kTemplate, nullptr), kind(k) {}

CSVideoDlg::~CSVideoDlg() {
    sendControl.DestroyControl();
    if (contextMenu)
        ::DestroyMenu(contextMenu);
}

BOOL CSVideoDlg::CreateInParent(classlib::CWnd *parent) {
    if (m_hWnd)
        return TRUE;
    // The template is a child window: without a parent window it cannot be created.
    if (!parent || !parent->m_hWnd)
        return FALSE;
    return Create(kTemplate, parent);
}

BOOL CSVideoDlg::OnInitDialog() {
    // A failure is logged by the control's wrapper; the window then sends nothing.
    sendControl.CreateInPlaceOf(m_hWnd, IDC_SVIDEO_CONTROL, this);
    return TRUE;
}

bool CSVideoDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (message == WM_DESTROY)
        sendControl.DestroyControl();
    return CDialog::OnMessage(message, wParam, lParam, result);
}

void CSVideoDlg::ApplySendProfile(int how, int width, int height, WORD fps, UINT pane, WORD kbps) {
    if (width > 0 && height > 0) {
        sendWidth = width;
        sendHeight = height;
        // The own camera's applied size is what the settings read back.
        if (kind == 0 && g_pConfDlg) {
            g_pConfDlg->ownSendWidth = static_cast<uint32_t>(width);
            g_pConfDlg->ownSendHeight = static_cast<uint32_t>(height);
        }
        OpenEncoders(width, height, FALSE);
    }
    if (fps > 0) {
        sendFps = fps;
        sendControl.SetFrameRate(static_cast<short>(fps));
    }
    sendKbps = kbps;
    AddLog(LOG_DEBUG, L"[CSVideoDlg] send profile %d: %dx%d, %u fps, pane %u, %u kbps", how, sendWidth,
           sendHeight, static_cast<unsigned>(sendFps), pane, static_cast<unsigned>(kbps));
}

void CSVideoDlg::BuildContextMenu() {
    if (contextMenu)
        ::DestroyMenu(contextMenu);
    contextMenu = ::CreatePopupMenu();
    if (contextMenu && g_pConfDlg)
        g_pConfDlg->BuildUserControlMenu(contextMenu, FALSE, TRUE);
}

void CSVideoDlg::ChangeCameraIndex() {
    const int which = static_cast<int>(ReadRegDword(HKEY_CURRENT_USER, kCommonKey,
                                                    kind == 0 ? L"DeviceCamIndex" : L"DeviceSecondCamIndex",
                                                    kind == 0 ? 0 : static_cast<DWORD>(-1)));
    const BOOL started = StartCamera(which, FALSE);
    if (!g_pConfDlg)
        return;
    CameraStateBlock &own = kind == 0 ? g_pConfDlg->camState : g_pConfDlg->camState2;
    own.ownType = static_cast<uint8_t>(started ? GetCameraControlKind() : 0);
    if (!started)
        ShowNoVideoPicture();
    if (g_pConfDlg->conn)
        g_pConfDlg->conn->SendCamInfo(
            g_pConfDlg->camState.ownType, static_cast<int>(g_pConfDlg->camState.ownVideoStop),
            g_pConfDlg->camState2.ownType, static_cast<int>(g_pConfDlg->camState2.ownVideoStop),
            static_cast<WORD>(g_pConfDlg->myChannel));
}

void CSVideoDlg::EnableSending(BOOL on) {
    // A media-share sender that starts sending again begins with a key frame.
    if (on && !sending && kind != 0)
        ForceKeyFrame();
    sending = on;
}

void CSVideoDlg::EnableSubStream(BOOL on, BOOL) {
    subStream = on;
    if (on)
        OpenEncoders(176, 144, TRUE);
}

BOOL CSVideoDlg::ForceKeyFrame() {
    ++keyFrames; // asked, whatever the answer
    LogNotAvailable(L"CSVideoDlg::ForceKeyFrame", L"no video encoder is built to make a key frame");
    return FALSE;
}

int CSVideoDlg::GetCameraControlKind() const {
    if (device == kNoDevice || cameraType != 1)
        return 0;
    if (!g_pConfDlg || g_pConfDlg->sonyCameraComPort == 0)
        return 1;
    return serialConnected ? 3 : 1;
}

BOOL CSVideoDlg::OpenEncoders(int width, int height, BOOL compat) {
    AddLog(LOG_ERROR, L"[CSVideoDlg] no video encoder available for %dx%d%s", width, height,
           compat ? L" (compatible)" : L"");
    return FALSE;
}

void CSVideoDlg::PointCameraAt(uint32_t x, uint32_t y) {
    AddLog(LOG_ERROR, L"[CSVideoDlg] no pan-tilt camera library to aim at %u,%u", x, y);
}

void CSVideoDlg::SetVideoSourceMode(int mode) {
    if (mode == 0 && sourceMode != 0)
        ForceKeyFrame();
    sourceMode = mode;
    sendControl.SetSourceMode(static_cast<short>(mode));
}

void CSVideoDlg::ShowNoVideoPicture() {
    showsNoVideo = TRUE;
    sendControl.SetSourceMode(1);
}

BOOL CSVideoDlg::StartCamera(int which, BOOL) {
    device = which;
    if (which == kNoDevice)
        return FALSE;
    // The sizes to try: the session's capture size first, then smaller ones, 320 x 240 last.
    SIZE wanted = {g_pConfDlg ? static_cast<LONG>(g_pConfDlg->defaultSendWidth) : 640,
                   g_pConfDlg ? static_cast<LONG>(g_pConfDlg->defaultSendHeight) : 480};
    if (g_pConfDlg)
        IConfDlg::CaptureSizeIndexToSize(&wanted, static_cast<int>(g_pConfDlg->captureSize));
    const auto first = std::find_if(std::begin(kCaptureSizes), std::end(kCaptureSizes),
                                    [&](const SIZE &s) { return s.cx <= wanted.cx && s.cy <= wanted.cy; });
    std::vector<SIZE> tries;
    for (auto it = first; it != std::end(kCaptureSizes) && tries.size() < kCaptureSizeTries; ++it)
        tries.push_back(*it);
    if (tries.empty() || tries.back().cx != kFallbackSize.cx || tries.back().cy != kFallbackSize.cy)
        tries.push_back(kFallbackSize);
    const long crossbar = g_pConfDlg ? static_cast<long>(g_pConfDlg->crossBarInputPin) : 0;
    const BOOL deinterlace = g_pConfDlg && g_pConfDlg->videoDeinterlacing ? TRUE : FALSE;
    for (const SIZE &size : tries) {
        if (sendControl.OpenCamera(static_cast<short>(which), static_cast<short>(size.cx),
                                   static_cast<short>(size.cy), crossbar, deinterlace, 0)) {
            captureWidth = size.cx;
            captureHeight = size.cy;
            showsNoVideo = FALSE;
            sizeChangePending = TRUE;
            return TRUE;
        }
    }
    AddLog(LOG_ERROR, L"[CSVideoDlg] camera %d could not be opened", which);
    return FALSE;
}

void CSVideoDlg::StepCamera(uint32_t, uint32_t code) {
    AddLog(LOG_ERROR, L"[CSVideoDlg] no camera-control interface for step %u", code);
}

void CSVideoDlg::StopMedia() {
    mediaStopped = TRUE;
    sendControl.StopMedia();
}
