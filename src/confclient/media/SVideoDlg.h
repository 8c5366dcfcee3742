// CSVideoDlg: the window that shows and sends one of the local user's videos (template 134): it
// hosts the video send control (control 1011), opens the camera or plays a media file, and
// encodes every frame the control hands back with its own encoders, sending the packets through
// the connection. Three kinds: 0 the main camera ("SVideo", the session's own video window),
// 1 the media-share sender, 2 the second camera. User-interface thread; every method is safe
// while the window or its control does not exist. The owner deletes the object after destroying
// its window. Codec libraries and the camera-control library are loaded from the program folder
// and stay loaded.
#pragma once

#include "BLVideo_Send.h"
#include "CameraPtzControl.h"
#include "VideoClass.h"
#include "library/BLCodecAbstract.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct CameraStateBlock;

// What SendBitrateRule reads of the room.
struct SendRuleRoom {
    int quality = 1;       // the room's video quality: 0 low, 1 normal, 2 high
    uint16_t roomType = 0; // 13, 20 to 23 (16:9), 50 (picture in picture) matter
    int ownChannel = -1;
    int userCount = 0;
    uint32_t captureSize = 1; // the capture size index setting
};

// kbps for a send frame rate, a send width and a pane (view mode) in that room.
int SendBitrateRule(int fps, int width, uint32_t pane, const SendRuleRoom &room);
// The piecewise-linear kbps of a frame rate outside the fixed steps.
int BitrateForLevel(int fps);

class CSVideoDlg : public CVideoClass, private CBLVideo_SendEvents {
public:
    static constexpr UINT kTemplate = 134;
    static constexpr UINT kControlId = 1011;
    static constexpr int kNoDevice = 65535;
    static constexpr UINT kComputed = 0xFFFF; // pane value of ApplySendProfile: the view mode
    static constexpr int kCaptureSizeTries = 5;
    // Menu commands of the window's context menu.
    static constexpr UINT kCmdVideoStop = 32820;
    static constexpr UINT kCmdCameraControl = 32915;
    // The DirectShow camera's moves waiting for its motor; the units of one step.
    static constexpr UINT_PTR kPtzTimer = 1257;
    static constexpr long kCameraStep = 10;
    // The video grid's title window command for F5 and Esc.
    static constexpr UINT kCmdGridTitle = 1414;
    // Packets passed on hold 8 to 0x80000 - 11 bytes.
    static constexpr uint32_t kMinPacket = 8;
    static constexpr uint32_t kPacketLimit = 0x80000;
    static constexpr int kSubWidth = 176, kSubHeight = 144;
    static constexpr wchar_t kMainLibrary[] = L"BLLibrary04U.dll";
    static constexpr wchar_t kSubLibrary[] = L"BLLibrary01U.dll";
    static constexpr wchar_t kPtzLibrary[] = L"QuoltCAMControl.dll";
    static constexpr wchar_t kNormalOptions[] = L"speed=1;";
    static constexpr wchar_t kCompatOptions[] = L"speed=1;compat;";

    CSVideoDlg(int kind, classlib::CWnd *parent);
    ~CSVideoDlg() override;

    // Creates the window from its template as a child of the parent window.
    BOOL CreateInParent(classlib::CWnd *parent);

    // Camera windows (kinds 0 and 2): opens the device, trying up to five capture sizes down to
    // the smallest the device supports; sets up the encoders, the camera control and the
    // captions. TRUE when the camera opened.
    BOOL StartCamera(int device, BOOL stopFlag);
    // Re-reads the device setting, restarts the camera with the stopped picture shown meanwhile,
    // tells the server (kind 0) and asks a key frame.
    void ChangeCameraIndex();
    // 0 live, 1 paused picture, 2 stopped picture, as the room allows.
    void SetVideoSourceMode(int mode);
    void ShowNoVideoPicture();
    // The still picture's index among the session's prepared pictures, -1 for none.
    int GetNoVideoImage() const;

    // The send pipeline.
    void OpenEncoders(int width, int height, BOOL compatible);
    void OpenSubStreamEncoder();
    void EnableSubStream(BOOL on, BOOL force);
    BOOL ForceKeyFrame();
    void EnableSending(BOOL on);
    void ApplySendProfile(int how, int width, int height, WORD fps, UINT pane, WORD kbps);
    int ComputeSendBitrate(int fps, int width, UINT pane) const;
    // One frame of the send control (its event 1).
    void OnFrame(const void *data, long length, const std::wstring &format, long width, long height,
                 long position) override;

    // Camera control.
    BOOL LoadPtzLibrary();
    void FreePtzLibrary();
    void ReleaseCameraControl();
    int GetCameraControlKind();
    void MoveCameraToPoint(int x, int y) override;
    void DriveCamera(int ignored, int code) override;
    void RunDueCameraMoves();
    void OnCameraControl();
    void OnCameraMouse(const MSG &message);

    void BuildContextMenu();
    void ShowContextMenu();
    // Flips the video-stop flag of this camera through the session and saves it.
    void SaveVideoStop();

    // Control wrappers.
    void SetCaption(const std::wstring &text);
    void ShowCaption(BOOL show);
    void SetFlip(BOOL horizontal);
    void SetMediaShareSource();
    void StopMedia();

    // The media-share sender (kind 1), SVideoMediaShare.cpp: WM_MEDIASHARE_CMD codes 0 stop,
    // 1 pause, 2 play, 3 open (lParam the path), 4 seek, 5 mute, 6 volume, 7 bitrate, 11
    // relative seek; after each the tool bar gets 8 (4 and 11 echoed).
    static constexpr UINT kMediaShareCmd = 0xFD6;
    LRESULT OnMediaShareCommand(WPARAM code, LPARAM lParam);
    // The play bits of the room's state word from the control's state; answers them (0..2).
    int GetMediaPlayState();
    void OnMediaPosition(const void *data, long length, long position) override;
    void OnMediaEnd() override;

    BOOL PreTranslateMessage(MSG *msg) override;
    BOOL DestroyWindow() override;

    CBLVideo_Send &SendControl() { return sendControl; }
    CBLEncoder &MainEncoder() { return mainEncoder; }
    CBLEncoder &SubEncoder() { return subEncoder; }

    int kind;
    HWND mediaToolBar = nullptr;
    HMENU contextMenu = nullptr;
    BOOL cameraStarted = FALSE;
    uint16_t captureWidth = 320, captureHeight = 240;
    int captureSizeIndex = 0;
    BOOL captureSizeKnown = FALSE;
    BOOL highDefinition = FALSE;
    int sourceMode = 0;
    BOOL sending = TRUE;
    int ptzCamera = -1;
    BOOL subStream = FALSE;
    int device = kNoDevice;
    BOOL cameraChanging = FALSE;
    BOOL normalOpened = FALSE, compatOpened = FALSE, subOpened = FALSE;
    BOOL cameraControlSet = FALSE;
    std::array<uint32_t, 7> mediaInfo{};
    uint16_t currentKbps = 0, mediaFps = 0, mediaMaxFps = 0, mediaMaxHeight = 0;
    BOOL mediaStopped = FALSE;
    // The session asks for the send size again after a camera start.
    BOOL sizeChangePending = FALSE;

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    using GetCamFn = BYTE(__cdecl *)(int);
    using DelCamFn = void(__cdecl *)();
    using MoveFn = void(__cdecl *)(short, int, int, int, int);

    void OnSize(int cx, int cy);
    void OnEraseBkgnd(HDC dc);
    // Puts the state word (bit 0 aside) into the room's record and sends it (566).
    void SendShareState(uint32_t word);
    std::wstring ProgramPath(const wchar_t *file) const;
    // The packets of one encoded frame; FALSE when the whole frame was dropped.
    BOOL SendPackets(const BYTE *main, const EncodeOutput *mainOut, const BYTE *sub,
                     const EncodeOutput *subOut, uint32_t &mainBytes);
    void SendPacket(const BYTE *data, uint32_t size, BOOL key, int mode, bool primary);
    CameraStateBlock *OwnCameraState() const;

    CBLEncoder mainEncoder;
    CBLEncoder subEncoder;
    HMODULE ptzLibrary = nullptr;
    GetCamFn getCam = nullptr;
    DelCamFn delCam = nullptr;
    MoveFn moveToScreen = nullptr;
    BOOL directShowControl = FALSE;
    CameraPtzControl ptz;
    std::vector<BYTE> mainBuffer, subBuffer;
    CBLVideo_Send sendControl;
};
