// The room control window: the top bar of a room with its File, Tool, Draw and View menus, the
// talk, speaker, camera, record, share and view-mode buttons, the clock and the network lamp.
// Created by the session on room entry (template 129, no parent; the session keeps the one
// pointer to it) and destroyed on leave. User-interface thread, except OnRecvVoice (the
// connection's receive thread), which touches no window state but the voice engine, and the
// file push's send thread (CFilePushSender).
//
// Every method is safe to call before the window is created and after it is gone: it then
// changes only the state it keeps. The voice engine, the sharing programs and the desktop-share
// window belong to other parts of the client; while they are missing the methods that need
// them log and do what a missing engine or window means.
#pragma once

#include "room/BalloonTip.h"
#include "room/RoomDrawTools.h"
#include "room/ShareTargets.h"
#include "room/FilePush.h"
#include "room/FileSendCal.h"
#include "room/RoomCtrlLayout.h"
#include "room/RoomControlRules.h"
#include "room/RoomResourceIds.h"
#include "shell/BLBitmapButton.h"
#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/BitmapCheckButton.h"
#include "shell/BitmapSlider.h"
#include "shell/HBitmapButton.h"
#include "shell/InputDlg.h"
#include "shell/VLConfDialog.h"
#include "session/IConfDlg.h"

#include "classlib/Gdi.h"
#include "classlib/Lock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CMemoDlg;
class CPropertyDlg;
class CSettingDlg;
class CRoomVideoViewDlg;
class CPlayer;
class CConfTypeSelectDlg;
class CCaptureWnd;
struct S_CHANNELSTATE;

// One offered room type: its type code, menu command and pictures (normal, highlighted).
struct S_CONFMENU {
    uint32_t type;
    uint32_t menuId;
    uint32_t image;
    uint32_t selectedImage;
};

class CRoomCtrlDlg;
// The one room control window of the process, set by its constructor and cleared by its
// destructor; the window-capture hook reaches the window through it.
extern CRoomCtrlDlg *g_pRoomCtrlDlg;

class CPreviewDlg;

class CRoomCtrlDlg : public CVLConfDialog, public IMediaReceiver {
public:
    static constexpr UINT kTemplate = IDD_ROOMCTRL;
    // The kinds of control the template holds, as the window binds them.
    enum class ControlKind { MenuButton, CheckButton, Slider, PushButton, HoverButton, ComboBox, Static };
    struct ControlEntry {
        UINT id;
        ControlKind kind;
    };
    static const std::array<ControlEntry, 32> kControls;
    // The default pen colours; a user's is the entry of the user index modulo 35.
    static const std::array<COLORREF, 35> kPenColourTable;
    // The network lamp holds a shown state this many seconds before it shows another.
    static constexpr uint32_t kLampHoldSeconds = 20;
    static constexpr UINT_PTR kLampTimer = 1261;
    static constexpr UINT kServerRecordItem = IDM_RC_SERVERRECORD;
    static constexpr UINT kRecordItem = IDM_RC_RECORD;
    static constexpr UINT kPropertyItem = IDM_RC_PROPERTY;
    static constexpr UINT kCustomZoom = IDM_RC_ZOOM_CUSTOM;
    static constexpr int kFitWidth = 4096;
    static constexpr int kFitPage = 8192;
    // Timers of the window.
    static constexpr UINT_PTR kPushTimer = 1250;
    static constexpr UINT_PTR kAutoRecordTimer = 1257;
    static constexpr UINT_PTR kBalloonTimer = 1252;
    static constexpr UINT_PTR kRecordRetryTimer = 1256;
    static constexpr UINT kBalloonMs = 3000;
    // Posted to itself to start the push's end timer from another thread (wParam the ms).
    static constexpr UINT kMsgPushWritten = WM_APP + 1250;
    // A full file-push data block; a shorter chunk is the last one.
    static constexpr UINT kPushBlock = 1372;

    // The zoom items of the zoom popup and the Draw menu with their values.
    struct ZoomItem {
        UINT command;
        int value;
    };
    static const std::array<ZoomItem, 10> kZoomItems;

    explicit CRoomCtrlDlg(classlib::CWnd *mainDialog);
    ~CRoomCtrlDlg() override;

    // Creates the modeless window from template 129; its initialisation makes the room frame
    // its parent.
    BOOL Create();
    BOOL OnInitDialog() override;
    // Puts the window back under its normal parent, hides the balloon and writes the page
    // preview's place before the window goes.
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG *msg) override;
    // Binds the template's controls, builds the menus and tooltips and applies the first states.
    void InitRoomControls();

    // --- states ---
    // The inputs of the enabling rules as the session and the room frame have them now.
    RoomControlInputs GatherControlInputs() const;
    void ApplyControlStates(const RoomControlStates &states);
    BOOL CanChangeView() const;
    BOOL CanChangeViewInDocRoom() const;
    void SetBoardReady(BOOL ready);
    void OnPresiderChanged(BOOL isChief, BOOL wasChief);
    void OnBoardZoomChanged(uint16_t percent);
    void UpdatePreviewItem();
    void UpdateToolTip(int which);
    LRESULT OnNetworkState(WPARAM state, LPARAM);
    LRESULT OnSetPenColour(WPARAM colour, LPARAM);
    LRESULT OnWindowCaptured(WPARAM, LPARAM result);
    LRESULT OnSliderMoved(WPARAM controlId, LPARAM);
    void OnViewModeButton(UINT id);
    void OnCameraButton();
    // Shows the lamp for the last network state unless a change was shown less than
    // kLampHoldSeconds ago; then it looks again when the hold ends.
    void ShowLampState(BOOL holdEnded);
    // The lamp's clock in seconds; tests put their own.
    std::function<uint32_t()> lampClock;

    // ================================================================ voice (RoomCtrlVoice.cpp)
    // The room's voice engine with the talk (1029) and mute (1031) buttons and the speaker and
    // microphone sliders. The engine calls back on its own threads: OnVoiceEncoded hands the
    // packet to the connection's locked queue, OnVoiceLevel posts the level to this window, and
    // OnRecvVoice (receive thread) reaches the engine under voiceLock, which ReleaseVoice takes
    // to take the engine away. Everything else runs on the user-interface thread.
    static constexpr uint32_t kNoMicrophone = 100000;
    static constexpr uint32_t kNoSpeaker = 100001;
    static constexpr uint32_t kNoMicrophone2 = 100002;
    // A level report handed to the window: wParam the user index, lParam the level.
    static constexpr UINT kMsgVoiceLevel = WM_APP + 1251;
    static constexpr UINT kMsgSliderMoving = 0x28D1;

    // Audio set-up: once; FALSE only when the engine object cannot be made.
    BOOL InitAudioDevices(WORD userIndex);
    BOOL ReinitAudio();
    void ReleaseVoice();
    void SetAutoMicLevel(BOOL on);
    // "No_AutoMicOn", "Auto_SelectMic" and "Master_Volume_Ctrl" of the application key.
    void ReadVoiceSettings();
    // Takes received voice from the session's forwarder (on) or leaves it (off, waiting for a
    // forwarder still inside).
    void RegisterVoiceReceiver(BOOL on);

    // Talking and muting. SetTalk: FALSE when refused.
    BOOL SetTalk(BOOL talk, BOOL notify);
    void SetTalkAllowed(BOOL allowed, BOOL force, BOOL notify);
    void UpdateAutoMicOn(BOOL forceOn);
    void OnTalkButton();
    void OnMuteButton();
    void SetSpeakerOn(BOOL on);
    void SetMicVolume(WORD volume);
    void SetSpeakerVolume(WORD volume);
    LRESULT OnSliderMoving(WPARAM controlId, LPARAM position);
    void SetTalkButtonImages(BOOL talkingNow, BOOL failed);
    void SetMuteButtonImages(BOOL muted, BOOL unavailable);
    void ShowTalkBalloon(BOOL show);

    // Engine callbacks (engine threads) and relays.
    void OnVoiceLevel(WORD user, BYTE level);
    void OnVoiceEncoded(BYTE *data, int length);
    void OnRecordAudio(WORD user, void *pcm, UINT length);
    // A level report on the user-interface thread: the list's speaking icon, the grid's meter
    // and the automatic microphone level.
    void ShowVoiceLevel(WORD user, BYTE level);
    void AdjustMicLevel(WORD channel, WORD level);
    void OnRecvVoice(const BYTE *data, WORD length);
    BOOL OnMediaFrame(WORD code, WORD channel, const BYTE *data, UINT length) override;
    void OnUserLeft(const S_CHANNELSTATE *leaver);
    void VoiceAllUsersOut();
    void StopAllVoiceChannels();
    void AddVoiceLogRtt(uint32_t roundTripMs);
    void ShowVoiceLogDialog();
    void SetVoiceRecordFlag(BOOL on);
    void SetVoiceSend(BOOL on);
    // The channel of an engine's user index for the video recorder's voice queues (engine
    // threads; 0xFFFF when unknown). The participant store belongs to the user-interface thread,
    // so that thread keeps a copy of the mapping: filled when a recording starts, followed by
    // every level report, and a leaver taken out.
    WORD RecordChannelOf(WORD user);
    void RefreshRecordChannels();

    // Remote audio: bytes 6..11 of a 13-byte remote-setting record (6 microphone volume, 7 speaker
    // volume, 8 boost, 9 talk, 10 mute; 2 on, 3 off), filled for the chief and applied from him.
    void GetAudioStatus(uint8_t *record) const;
    void ApplyRemoteAudioSetting(std::array<uint8_t, 13> record);

    CPlayer *voice = nullptr; // owned
    mutable classlib::CriticalSection voiceLock;
    classlib::CriticalSection recordChannelLock;
    std::unordered_map<uint16_t, uint16_t> recordChannels;
    std::wstring savedMicName, savedSpeakerName;
    int32_t micIndex = -1; // -1 the wave mapper, -2 an observer
    uint32_t speakerPosition = 0;
    GUID speakerGuidValue{};
    GUID *speakerGuid = nullptr; // null: the default speaker
    std::vector<std::wstring> speakerList;
    int32_t voiceInitResult = -1;          // -1 not initialised, else InitVoice's result
    volatile uint32_t audioDeviceCode = 0; // AudioDeviceState; read by the receive thread
    std::atomic<BOOL> reinitializing{FALSE};
    BOOL autoLevel = FALSE;
    uint16_t lowLevelCount = 0;
    DWORD lowLevelStart = 0;
    std::atomic<BOOL> talking{FALSE};
    BOOL talkAllowed = TRUE;
    BOOL talkWish = FALSE;
    // TRUE while the camera's own modal settings page runs.
    BOOL cameraPageOpen = FALSE;
    std::atomic<BOOL> speakerMuted{FALSE};
    std::atomic<BOOL> voiceSend{FALSE};
    BOOL noAutoMicOn = FALSE;
    BOOL autoSelectMic = TRUE;
    BOOL masterVolumeCtrl = FALSE;
    WORD micVolume = 50;     // the microphone slider's position
    WORD speakerVolume = 50; // the speaker slider's position
    // The image sets last given to the talk and mute buttons: normal, checked, hover, disabled.
    std::array<UINT, 4> talkImages{};
    std::array<UINT, 4> muteImages{};
    // The clock of the automatic level (GetTickCount unless a test sets one).
    DWORD(WINAPI *voiceTick)() = &::GetTickCount;
    // ============================================================================ end of voice

    // ============================================================ file push (RoomCtrlPush.cpp)
    // Both ends of a file push: one push, sent or received, at a time. The send runs on a
    // CFilePushSender thread; everything here runs on the user-interface thread.
    static constexpr UINT kMsgPushProgress = 0xFBD; // CFileSendCal: percent, owned std::wstring*
    static constexpr int kPushSlots = 100;
    // File item 32786: the open dialog, then StartFilePush.
    void OnPushFileCommand();
    // Announces the file (520) and starts the send thread; FALSE when busy or unreadable.
    BOOL StartFilePush(const std::wstring &path);
    void CancelFilePush(BOOL notify);
    // Item 32786: greyed while a push is busy or in player mode; else forcedFlags (0 enabled,
    // 1 greyed) with force, or enabled with two users and the control or the draw right.
    void EnableFilePushItem(BOOL force, UINT forcedFlags);
    BOOL BeginReceivePushedFile(const std::wstring &name, uint32_t size, uint16_t senderChannel);
    void OnPushedFileData(uint16_t channel, const BYTE *data, uint32_t length);
    void OnFilePushCanceledBySender(uint16_t senderChannel);
    void OnPushDataSent(UINT bytes);
    void EndReceivePushedFile(BOOL ok);
    void AbortReceivePushedFile();
    LRESULT OnPushProgress(WPARAM percent, LPARAM text);
    // The connection is going: a running send is cancelled (with a chat notice) and joined
    // before the connection object goes.
    void OnPushConnectionLost();
    // Timer 1250: the push is over; the state goes back to idle.
    void FinishPush();
    void SetPushEndTimer(UINT ms);
    // The window goes: a send is cancelled without notice and joined, a receive abandoned.
    void OnPushWindowGone();

    std::unique_ptr<CFilePushSender> pushSender;
    std::unique_ptr<CFileSendCal> sendProgress, receiveProgress;
    classlib::CriticalSection pushLock; // the send thread's use of the connection
    BOOL pushConnectionLost = FALSE;    // under pushLock
    BOOL pushBusy = FALSE;
    BOOL pushEnding = FALSE; // the end timer runs
    BOOL pushSending = FALSE;
    uint32_t pushSize = 0;
    std::wstring pushFileName;
    uint32_t pushSent = 0; // data bytes confirmed as sent
    uint32_t pushChunks = 0;
    // A file pushed to this user.
    struct PushReceive {
        HANDLE file = INVALID_HANDLE_VALUE;
        std::wstring path;
        std::wstring name;
        uint32_t size = 0;
        uint32_t received = 0;
        uint16_t sender = 0xFFFF;
        BOOL active = FALSE;
        BOOL ended = FALSE;
        int renameCounter = 1;
    } pushReceive;
    int lastPushPercent = -1; // the last progress shown
    std::wstring lastPushProgressText;
    int32_t pushSlotIndex = 0;
    BOOL pushSlotsWrapped = FALSE;
    // The pacing's clock and pause for the next send (tests set them).
    std::function<DWORD()> pushTick;
    std::function<void(DWORD)> pushSleep;
    // ================================================================ end of file push

    // The bar's fitting to its width (RoomCtrlLayout.cpp): the inputs as the window has them now,
    // and their placements applied; WM_SIZE runs it.
    BarFitInput GatherBarFitInput(int cx) const;
    void ApplyBarFit(int cx);

    // --- buttons and menus ---
    void EnablePresenterButton(BOOL enable, BOOL check);
    // Record button and File item 1149; always disabled in player mode; disabling unchecks them.
    void EnableRecordControls(BOOL enable);
    void EnableRoomPropertyItems(BOOL enable);
    void EnableShareButton(BOOL enable);
    void LayoutControls(BOOL);
    BOOL LoadSkinImages();
    // The images and fonts of the bar's controls (RoomCtrlSkin.cpp); the state-dependent sets
    // of the talk, mute, camera and lamp buttons replace theirs later.
    void ApplyControlImages();
    // The bar's pictures under its controls; false without pictures (the plain background).
    bool EraseBarBackground(HDC dc);
    void SetCameraButton(BOOL on, BOOL error);
    void SetShareFloatingCheck(BOOL on);
    void SetViewModeChecks(int viewMode);
    void UpdateControlStates();
    void UpdateLectureMenu();
    void UpdateMediaShareMenu();
    void UpdateOpenButton(BOOL allowed);
    void UpdateServerRecordItem();
    void UpdateShareButtons(BOOL sharerExists);
    void UpdateVideoModeButton();
    void UpdateViewModeButtons();
    // The same call as OnPresiderChanged.
    void OnUserCountChanged(BOOL hasControl, BOOL wasChief) { OnPresiderChanged(hasControl, wasChief); }

    // --- zoom ---
    void CloseZoomInputDlg();
    void OnZoomCommand(UINT id);
    // The same call as OnBoardZoomChanged.
    void SetActualZoom(uint16_t percent) { OnBoardZoomChanged(percent); }
    // state MF_CHECKED remembers itemId and (with apply and a new percent) zooms the board;
    // any other state marks the remembered item. Both menus get the state.
    void SetZoomCheck(UINT itemId, int percent, UINT state, BOOL apply);

    // ================================================ board drawing tools (RoomDrawTools.cpp)
    // The Draw menu button (1378): its popup's choice goes to the handler of its group.
    void OnDrawMenuButton();
    // The board's first tool state: highlighter flag, pen width, the zoom item and the pen.
    void InitDrawTools();
    // The palette's tool buttons; the palette's extra argument is not used.
    void OnBoardToolCommand(UINT id, int extra);
    void OnDrawToolCommand(BOOL fromMenu, UINT id);
    void SelectScrollTool();
    void OnCheckPointCommand(UINT id);
    void OnFontCommand(UINT id);
    void OnEraserCommand(UINT id);
    void SetHighlighterMode(BOOL on);
    // Checks id among the tool items, selects its palette buttons and remembers it.
    void UpdateDrawMenuChecks(UINT id);
    UINT penWidthItem = 32935;         // 5 px
    UINT highlighterWidthItem = 32936; // 10 px
    BOOL laserPointer = FALSE;
    // TRUE while the board's current page is a slide show: the agenda list's current page
    // unless a test answers instead.
    std::function<BOOL()> slideShowPage;
    BOOL OnSlideShowPage() const;
    POINT colourPickerAt{};
    drawtools::PaletteSelection lastPaletteSelection;
    // ============================================================= end of drawing tools

    // --- window ---
    // The close button: leaves once the user agrees.
    void OnCloseButton();
    void LeaveRoom();
    void MaximizeMainView();
    void OnPresentationModeChanged(BOOL on);
    // x, y, cx and cy all 0: shown in place on top (show) or hidden; else placed with flags.
    void PlaceWindow(BOOL show, int x, int y, int cx, int cy, UINT flags);
    void RestoreMainView();
    void TogglePresentationMode(BOOL broadcast, BOOL localOnly);
    void ToggleRoomPropertyDlg();
    void ToggleSettingDlg();
    void UpdateParent();
    // Button and View item 1321: the shared desktop's window floats or docks.
    void OnShareFloatingButton();
    void ShowRoomTypePopup(int x, int y, BOOL fromButton);
    // A room-type menu command (32826 to 32858, 33011 to 33013): the server is asked for the type.
    void OnRoomTypeCommand(UINT id);
    // ================================ room types and presenter button (RoomTypeMenu.cpp)
    // The room types the server allows, in the bar's order.
    void BuildRoomTypeMenu();
    void LoadRoomTypeTexts();
    // The layout button (1364): the picker hangs from the button's bottom-right corner.
    void OnLayoutButton();
    // The presenter button (1362) by the room's presenter mode: ask (1), take (2, 3), give back.
    void OnPresenterButton();
    std::vector<S_CONFMENU> roomTypeMenus;
    // ==================================================================== end of room types
    void DialFromWeb(const std::wstring &kind, const std::wstring &number);

    // --- time and recording ---
    void OnConfTime(const BYTE *confHead);
    // Ends the local recording and reports the result (4032 done, 4033 failed, 4034 size limit,
    // 4058 the server's MP4 recording took over) to the server, the chat and the log.
    void OnRecordEnd(WORD result);
    // Starts a recording of the room into `path` (mode 0 the client's own file, 1 WMV, 2 MP4).
    void StartRecording(const std::wstring &fileName, const std::wstring &path, int mode);
    // The record button and File item 1149: ends a running recording, else asks for the file.
    void OnRecordButton();
    // The proposed file: name (with its free suffix), folder and extension; for a manual
    // recording also the stored filter index. FALSE when the page's preset path is refused.
    BOOL MakeRecordFileName(BOOL bAuto, UINT *filterIndex, std::wstring &name, std::wstring &folder,
                            std::wstring &ext);
    // The page's preset path without extension as a full path inside the save folder, or none
    // when it leaves the folder, names a device or stream, or the extension is not vl, zt,
    // wmv or mp4.
    static std::optional<std::wstring> PresetRecordBase(const std::wstring &saveFolder,
                                                        const std::wstring &preset, const std::wstring &ext);
    void StartAutoRecord();
    void StartRecordTimer();
    // What the save dialog is given and answers.
    struct RecordFileChoice {
        std::wstring name, folder, ext, filter;
        UINT filterIndex = 0;
        std::wstring path; // the chosen file
    };
    // Asks for the record file; the save dialog unless a test answers in its place.
    std::function<BOOL(RecordFileChoice &)> askRecordFile;
    // The tick count in milliseconds and the local time the recording reads.
    std::function<uint32_t()> recordTicks;
    std::function<SYSTEMTIME()> recordLocalTime;
    std::wstring recordFolder;   // the folder last chosen in the save dialog
    std::wstring recordFileName; // the running recording's file name, for the chat texts
    BOOL recordAnnounced = FALSE;
    uint32_t scheduleStart = 0;
    void UpdateConfTimeDisplay(BOOL running, int seconds);
    // "%H:%M:%S" of a count of seconds.
    static std::wstring FormatClock(int seconds);

    // ============================= share targets and window capture (ShareTargets.cpp)
    static constexpr UINT_PTR kShareWaitTimer = 1270;
    static constexpr UINT_PTR kCaptureDelayTimer = 1271;
    static constexpr UINT kCaptureCursor = 11370;
    // Builds the popup of the whole desktop (1234) and the program windows; with track shows it
    // (at the cursor or under the share button) and acts on the choice.
    void ShowShareTargetMenu(BOOL atCursor, BOOL track);
    // Opens the built popup and acts on the choice (32905 stops, anything else starts).
    void TrackShareTargetMenu(BOOL atCursor);
    static constexpr UINT kMsgTrackShareTargets = WM_APP + 1270;
    void StartShare(UINT id);
    void StopDesktopShare();
    void BeginWindowCapture(BOOL on);
    static LRESULT CALLBACK CaptureKeyboardProc(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CaptureMouseProc(int code, WPARAM wParam, LPARAM lParam);
    void ShowCaptureFrame(int left, int top, int right, int bottom);
    static void RestoreSystemCursors();
    sharetargets::TargetList shareTargets{L"", {}};
    // The top-level windows offered; the system's unless a test puts its own.
    std::function<std::vector<sharetargets::WindowFacts>()> shareWindowSource;
    UINT closeItemState = 1;
    HWND shareWaitWindow = nullptr;
    int shareWaitTicks = 0;
    CCaptureWnd *captureOverlay = nullptr; // owned while capturing
    HHOOK keyboardHook = nullptr, mouseHook = nullptr;
    BOOL capturePicked = FALSE;
    HWND windowUnderMouse = nullptr;
    RECT pickedRect{};
    // ======================================================= end of share targets

    // The room's property dialog and the menu item checks go with it.
    void OnPropertyDlgGone(CPropertyDlg *dialog);
    // 370 when the title or the password differs from the room's record in the lobby list.
    void ApplyConfInfoChange(const std::wstring &title, const std::wstring &password);

    // ------------------------------------------------------------------ state
    // Menus: the main menu holds the File, Tool, Draw and View popups; the zoom popup is a copy
    // of the Draw menu's zoom items. Owned.
    HMENU menu = nullptr;
    HMENU zoomMenu = nullptr;
    CPreviewDlg *preview = nullptr; // the board page preview, made on first use (View item 1142)
    HMENU shareTargetMenu = nullptr;
    std::array<HMENU, 6> popups{}; // File, Tool, Draw, View, Invite, Conference call (parts of menu)

    int controlBarHeight = 0;
    UINT zoomItem = IDM_RC_ZOOM_FITWIDTH;
    uint16_t zoomPercent = 100;
    uint16_t actualZoom = 100;
    CInputDlg *zoomInputDlg = nullptr;
    BOOL transferIdle = TRUE;
    uint32_t confStartTime = 0;
    uint32_t ownStartTime = 0;
    CMemoDlg *memoDlg = nullptr;
    // The network lamp: the last state received, the state shown and when it was shown.
    int lastNetworkState = 0;
    int lampShownState = 0;
    uint32_t lastLampChange = 0;
    BOOL lampChangedOnce = FALSE;
    // The pen and highlighter colours, chosen from kPenColourTable at initialisation.
    COLORREF penColour = 0xD08C19;
    COLORREF penDefaultColour = 0xD08C19;
    COLORREF highlighterColour = 0xD08C19;
    COLORREF highlighterDefaultColour = 0xD08C19;
    uint16_t penColourIndex = 0;
    uint16_t highlighterColourIndex = 0;
    BOOL highlighterOn = FALSE;
    UINT drawItem = 0;
    BOOL captureActive = FALSE;
    // The lamp picture shown (0 for none).
    UINT lampImage = IDB_RC_LAMP_NORMAL;
    CBalloonTip balloonTip;
    CBLToolTipCtrl toolTip;
    // The template's controls.
    std::array<CBLBitmapButton, 6> menuButtons;   // File, View, Draw, Tool, Invite, Conference call
    std::array<CBLBitmapButton, 5> windowButtons; // restore, maximise, close, minimise, presentation
    CBLBitmapButton lampButton;
    CBLBitmapButton shareButton;
    std::array<CBitmapCheckButton, 12> checkButtons;
    std::array<CBitmapSlider, 2> sliders;       // speaker 1030, microphone 1032
    std::array<CHBitmapButton, 2> hoverButtons; // web draw 1369, open 1365
    CBLStatic titleText;
    CBLPictureEx barLeft, barMiddle, barRight, barSeparator;
    // The object bound to a check button's id; null for another id.
    CBitmapCheckButton *CheckButton(UINT id);
    UINT roomTypeSwitch = 0;
    BOOL roomTypeFlag = FALSE;
    BOOL videoSettingOpen = FALSE;
    CSettingDlg *settingDlg = nullptr;
    CPropertyDlg *propertyDlg = nullptr;
    CRoomVideoViewDlg *videoView = nullptr;
    CBLBitmapButton roomTypeButton;
    UINT shareBusy = 0;
    UINT shareStop = 0;
    BOOL closing = FALSE;
    BOOL cameraOn = FALSE;
    BOOL cameraError = FALSE;
    BOOL presentation = FALSE;
    // Set while the conference window is recorded in presentation: the frame keeps its size.
    BOOL keepSize = FALSE;
    BOOL mainViewMaximized = FALSE;
    int viewMode = 0;
    BOOL conferenceRunning = FALSE;
    int confSeconds = 0;
    std::wstring confTimeText;
    CConfTypeSelectDlg *roomTypePicker = nullptr;

    // ======================================================= menus, commands and clock
    // (RoomCtrlMenus.cpp, RoomCtrlCommands.cpp, RoomClock.cpp)
    static constexpr UINT_PTR kMenuTrackTimer = 1251;
    static constexpr UINT kSettingsItem = 32918; // Tool item, checked while the settings dialog is open
    static constexpr UINT_PTR kConfClockTimer = 7058;
    static constexpr UINT kMenuTrackMs = 50;
    static constexpr UINT kConfClockMs = 200;
    static constexpr size_t kUrlHistoryMax = 30;
    // The six popups (and the palette's zoom popup) from their tables, for the room as it is now.
    void BuildRoomMenus();
    void BuildDrawToolMenu();
    void BuildMediaShareBitrateMenu(HMENU parent);
    void BuildMediaShareFpsMenu(HMENU parent);
    void BuildMediaShareSizeMenu(HMENU parent);
    void UpdateMediaShareBitrateChecks(WORD index, BOOL enable);
    void UpdateMediaShareFpsChecks(UINT id, BOOL enable);
    void UpdateMediaShareSizeChecks(UINT id, BOOL enable);
    // bOn remembers the menu button whose popup is tracked and starts timer 1251; FALSE kills it.
    void HoldMenuButton(BOOL on, UINT button);
    // Opens the popup of a menu button under it and answers the chosen command (0 cancelled).
    UINT TrackMenuButton(size_t popup, UINT button);
    void OnMenuTrackTimer();
    // The menu buttons' results and the commands that share their ids; FALSE for other ids.
    BOOL OnMenuCommand(UINT id);
    void OnFileMenuCommand(UINT id);
    void OnViewMenuCommand(UINT id);
    void OnToolMenuCommand(UINT id);
    void OnOpenButton();
    void OpenBoardDocument();
    void OnBoardWebCommand();
    void OnBoardWebDrawCommand();
    void OnBackwardCommand();
    void OnForwardCommand();
    void OnPreviewCommand();
    void ShowMemoWindow(BOOL show);
    void AddUrlToHistory(const std::wstring &url);
    void OnUrlSelected();
    // The bar's own keys, in its message loop: Space does nothing outside a typing field, Enter
    // in one opens the address box's page on the board. TRUE when the key was eaten.
    BOOL FilterBarKey(const MSG &msg);
    // The clock: a count-down room counts down from its limit, others count up; tests put
    // their own clock (seconds).
    void OnConfClockTick();
    uint32_t NowSeconds() const;
    void SetRoomTitle(const std::wstring &name);
    std::function<uint32_t()> clockSeconds;
    HMENU mediaShareMenu = nullptr, bitrateMenu = nullptr, fpsMenu = nullptr, sendSizeMenu = nullptr;
    BOOL inviteHasItems = FALSE;
    UINT heldMenuButton = 0;
    std::vector<uint16_t> mediaShareBitrates; // index -> kbps, in menu order
    size_t mediaShareBitrateIndex = 0;
    std::wstring lastDocumentFolder;
    BOOL forceNotify = FALSE;
    BOOL lectureEndSent = FALSE;
    uint32_t clockStart = 0, lectureStart = 0;
    int clockBase = 0;
    // Gives every present item with an image its picture from the resource library (loaded
    // once per image; the window keeps them while its menus live).
    void ApplyMenuImages();
    HBITMAP MenuImage(UINT image);
    std::vector<std::pair<UINT, classlib::UniqueBitmap>> menuImages; // image id -> picture (null: missing)
    // ===================================================================== end of menus
    // ================================ window buttons, bar mouse and keys (RoomCtrlButtons.cpp)
    // The presentation (1414), maximise (1410), restore (1411) and minimise (1006) buttons. A
    // chief outside player mode changes every participant's window; a right-button release on
    // one of the first three lets him choose between everyone's and only his own (SyncMenu).
    void OnPresentationButton();
    void OnMaximizeButton();
    void OnRestoreButton();
    void OnMinimizeButton();
    void ShowSyncMenu(HWND button);
    // Tracks the session's SyncMenu at a screen point and answers the chosen command (0 none);
    // tests answer in its place.
    std::function<UINT(HMENU, POINT)> trackSyncMenu;
    // The bar's top strip: 1 <= x < width and 1 <= y <= 31 in client coordinates.
    static bool InTopStrip(POINT client, int width);
    // A press in the top strip drags the room frame; a double click there maximises or restores
    // it (locally only).
    void OnBarLButtonDown(POINT client);
    void OnBarLButtonDblClk(POINT client);
    // WM_MENUSELECT: the room-type balloon follows the highlighted room-type item.
    void OnMenuSelect(UINT id, UINT flags, HMENU menu);
    // The bar's own messages handled before the dialog's (mouse and menu selection).
    bool OnBarMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);
    // The bar's message filter in its order: tooltip relay, pane drag cursor and the presses on
    // the share buttons and the frame's edge, view-mode buttons, end of a pane drag, SyncMenu,
    // keys. TRUE eaten; FALSE passes to the room shortcuts; kDialogOnly skips them.
    enum class BarFilter { Pass, Eaten, DialogOnly };
    BarFilter FilterBarMessage(MSG &msg);
    // A press or move on a view-mode button that may not change the view now.
    BOOL ViewButtonEaten(UINT id) const;
    // ========================================================= end of window buttons

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    void OnCommand(UINT id);
    void OnTimer(UINT_PTR id);

private:
    std::wstring PlayerExtension() const;
    BOOL AskRecordFileWithDialog(RecordFileChoice &choice);
    void CheckRecordControls(BOOL check);
    void OnAutoRecordTimer();
    void OnRecordRetryTimer();
    // The zoom input's owner: it passes a check as TRUE or FALSE, which this maps to the menu
    // states of SetZoomCheck.
    class ZoomOwner final : public IZoomInputOwner {
    public:
        explicit ZoomOwner(CRoomCtrlDlg &window) : window(window) {}
        void SetZoomCheck(UINT command, int value, BOOL check, BOOL apply) override;
        int CurrentZoom() const override { return window.zoomPercent; }
        int ReportedZoom() const override { return window.actualZoom; }
        void OnZoomInputGone(CInputDlg *dialog) override;
        HWND OwnerWindow() const override { return window.m_hWnd; }

    private:
        CRoomCtrlDlg &window;
    };

    void BuildMenus();
    void DestroyMenus();
    void ContinueShare(HWND window);
    void OnShareWaitTimer();
    void OnCaptureDelayTimer();
    void RestorePenWidth(UINT widthItem);
    void SetupPen();
    void OpenColourPicker(BOOL fromMenu);
    void DropMenu(int index, UINT button);
    void SetItemState(UINT id, BOOL enable, int check = -1);
    void SetButtonCheck(UINT id, BOOL check) const;
    BOOL ButtonChecked(UINT id) const;
    void EnableButton(UINT id, BOOL enable) const;

    ZoomOwner zoomOwner{*this};
    HWND balloon = nullptr;
};
