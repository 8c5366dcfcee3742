// CRVideoDlg: the window that shows the video of one remote source (template 135): it hosts the
// receive instance of the video control (control 1012), loads the decoder the participant's
// terminal needs, feeds it the received packets, shows a placeholder picture while there is no
// video, keeps the caption, offers the participant menu and hands mouse work to the camera
// steering of CVideoClass. Kinds: 0 a pane of the video grid (channel = pane), 1 the media-share
// receiver (channel 65534), 2 the second-video receiver. User-interface thread only: packets
// reach it from the grid's drain, never from a connection thread. The owner creates the window,
// destroys it and deletes the object.
#pragma once

#include "BLVideo_Recv.h"
#include "VideoClass.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// Posted by a pane to itself (wParam 1 fit and show the picture, 0 mark it hidden) so that its
// control is re-fitted after the layout that asked for it has settled.
constexpr UINT WM_VIDEO_REFIT = 0xFD2;

// What the participant menu of a pane depends on; filled from the session for one channel.
struct UserMenuFacts {
    uint16_t terminal = 0;    // the participant's terminal type (0 PC)
    bool localRight = false;  // the local user has the control right
    bool remoteRight = false; // the participant has it
    bool localRole3 = false;  // role code 3 of the local user
    bool remoteRole3 = false; // ... of the participant
    uint32_t messagePolicy = 0;
    uint16_t cameraCode = 0; // the channel's camera code
    bool localMayShareDesktop = false;
    bool shareRunning = false;
    bool localIsSharer = false;
    bool presenter = false;
    bool talkRight = false, drawRight = false, desktopRight = false, shareRight = false, mediaRight = false;
};

// One item of the participant menu: checked and enabled for that participant.
struct UserMenuItem {
    UINT id;
    bool checked;
    bool enabled;
};

class CRVideoDlg : public CVideoClass, private CBLVideo_RecvEvents {
public:
    static constexpr UINT kTemplate = 135;
    static constexpr UINT kControlId = 1012;
    static constexpr int kRoomPane = 0, kMediaShare = 1, kSecondVideo = 2;
    static constexpr uint16_t kMediaShareChannel = 65534;
    // Room panes: channels 0 to 48.
    static constexpr uint16_t kPaneSlots = 49;
    static constexpr wchar_t kDecoderLibrary[] = L"BLLibrary01U.dll";
    static constexpr short kH263Decoder = 3, kH264Decoder = 4;
    static constexpr uint8_t kRtpH263Payload = 34;
    static constexpr std::array<UINT, 12> kMenuItems = {32789, 32907, 32915, 32902, 32772, 33002,
                                                        32773, 32774, 32775, 32903, 32912, 32988};
    // Runs the participant menu at a screen point; the command chosen, 0 for none (tests answer
    // in place of the user).
    using PopupRunner = std::function<UINT(HMENU menu, HWND owner, POINT at)>;

    CRVideoDlg(int kind, short channel, classlib::CWnd *parent);
    ~CRVideoDlg() override;

    // Creates the window from template 135 as a child of the parent given at construction.
    BOOL CreateInParent();
    // Initialises the control; for kinds 0 and 2 in player mode flips the picture of files
    // written by versions 5427 to 5431. The ready flag.
    BOOL InitControl();
    // Kind 2 only: the channel whose second video the window shows.
    void SetPane(WORD channel);
    // Shows the text as caption, unless one is kept and force is FALSE.
    void SetCaption(const std::wstring &text, BOOL force);
    void SetParticipant(BOOL active, const std::wstring &caption);
    void SelectDecoder();
    // One packet: the control's Decode result, 0 when the packet was not given to the control,
    // -1 for a pane channel outside 0 to 48 or a control without window.
    int OnVideoData(UINT length, const BYTE *data);
    void SetNoVideo(BOOL noVideo);
    void SetBlankPicture();
    // The index of the session's placeholder picture for the window's state.
    int ChooseBlankPicture() const;
    void PostRefit(WPARAM show);
    void RefitControl();
    void ShowUserMenu(POINT screen);
    // A participant menu item chosen: the actions on participants are not built yet, so it says
    // so and does nothing.
    void OnUserMenuCommand(UINT item);
    int OnVideoMouse(const MSG &message);

    // The participant menu's items for that participant (the session's menu holds a subset).
    static std::array<UserMenuItem, 12> UserMenuState(const UserMenuFacts &facts);
    UserMenuFacts MenuFactsFor(WORD channel) const;
    // H.263 in RTP: version 2 without padding, extension or sources, payload type 34.
    static bool IsH263RtpPacket(const BYTE *data, UINT length);

    BOOL PreTranslateMessage(MSG *msg) override;
    void MoveCameraToPoint(int, int) override {}
    void DriveCamera(int, int) override {}

    CBLVideo_Recv &Control() { return control; }
    void SetPopupRunner(PopupRunner runner) { popupRunner = std::move(runner); }

    BOOL ready = FALSE;
    BOOL decoderLoaded = FALSE;
    std::wstring decoderName;
    std::wstring caption;
    BOOL active = FALSE;
    BOOL noVideo = FALSE;
    uint16_t channel;
    int kind;
    uint16_t cameraCode = 1;
    BOOL wasActive = FALSE;

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void OnResize() override { PostRefit(1); }
    void OnSize(int cx, int cy);
    void PlaceControl(int cx, int cy);
    void OnRefit(WPARAM show);
    void OnEraseBkgnd(HDC dc);
    void Repaint();
    uint16_t ChannelCameraCode() const;
    bool ChannelVideoStopped() const;

    classlib::CWnd *owner;
    CBLVideo_Recv control;
    PopupRunner popupRunner;
};
