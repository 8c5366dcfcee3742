// The session: the one object per process that holds who the local user is, the server and the
// options in force, the lobby lists, the room that is entered, the camera settings, and a
// pointer to every room window and to the connection. It is the second base of the hidden main
// dialog CConfClientDlg and lives exactly as long as it. Room windows reach it through the main
// dialog to read state, ask for texts and settings, and log.
// Thread: the user-interface thread, except new_BYTE/new_TCHAR and AddLog (any thread) and the
// media forwarders, which read window pointers from the connection's threads without a lock.
#pragma once

#include "library/LocalUserInfo.h"
#include "net/ConnectionHost.h"
#include "record/VideoRecordHost.h"
#include "media/CaptureSizeManager.h"
#include "media/SonyCam.h"
#include "session/LanguageTextTable.h"
#include "session/wire/ConfRecords.h"
#include "session/wire/LobbyBodies.h"
#include "shell/BLPictureEx.h"

#include "classlib/Dialog.h"
#include "classlib/Lock.h"

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

// The protocol's UTF-16 as the Win32 side's wide text: the same units on Windows.
inline std::wstring Wide(const std::u16string &text) {
    return std::wstring(text.begin(), text.end());
}

class CConfClientDlg;
class CVLInterface;
class CVLControl;
class CPanelSessionHost;
class CWhiteBoardDlg;
class CRoomUserInfo;
class CRoomMainViewDlg;
class CRoomCtrlDlg;
class CRoomTxtChatDlg;
class CRoomUserListDlg;
class CRoomVideoViewDlg;
class CRoomMediaShareViewDlg;
class CRoomAgendaListDlg;
class CEBookDlg;
class CQuestionDlg;
class CRoomSecondVideoDlg;
class CManageToolDlg;
class CDSDlg;
class CPlayerDlg;
class CFileUploadStateDlg;
class CVirtualPrinterDlg;
class CBLBoard2;
class CFloatingBoardToolDlg;
class CShareDrawToolDlg;
class CSVideoDlg;
class CSplashDlg;
class CInfoDlg2;
class CAVSettingDlg;
class CNoticeDlg;
class CCamControlDlg;
class CMessangeDlg;
class CRoomInfo;
class DesktopVideoSender;
class CMenuCH;

// Sizes, colour depths, device names and positions of the first two monitors and the virtual
// screen's size.
struct MonitorInfo {
    int count = 0;
    std::array<SIZE, 2> size{};
    std::array<int, 2> bitsPerPixel{};
    std::array<std::wstring, 2> deviceName;
    std::array<POINT, 2> position{};
    SIZE virtualScreen{};
};

// A selected value with the values offered for it (media-share bit rate, frame rate, size).
struct OfferedValues {
    uint16_t selection = 0;
    std::vector<uint16_t> values;
};

// Camera state of the room: the own camera type and, per channel, the camera type and whether
// that participant's video is stopped.
struct CameraStateBlock {
    CameraStateBlock() { channelType.fill(0xFFFF); }
    uint8_t ownType = 1;
    std::array<uint16_t, 500> channelType{};
    uint32_t ownVideoStop = 0;
    std::array<uint32_t, 500> channelVideoStop{};
};

struct S_INVITENOTICE_LIST {
    HWND window = nullptr;
    uint16_t userIndex = 0xFFFF;
    uint16_t roomIndex = 0xFFFF;
};
struct S_AVDEVICE {
    std::wstring name;
    int index = 0;
};
struct S_MESSAGEINFO {
    std::wstring id;
    std::wstring name;
    uint16_t slot = 0xFFFF;
    uint16_t userIndex = 0xFFFF;
};
struct S_USERPOSITION {
    uint16_t channel = 0xFFFF;
    uint16_t pane = 0xFFFF;
    std::wstring name;
};

// Owner of a GDI font.
struct FontTraits {
    static HFONT Invalid() { return nullptr; }
    static bool IsValid(HFONT h) { return h != nullptr; }
    static void Close(HFONT h) { ::DeleteObject(h); }
};
using UniqueFont = classlib::Unique<HFONT, FontTraits>;

// A room window that takes received media on the connection's threads (the video view, the
// second-video view, the media-share view, and the room control window for voice).
class IMediaReceiver {
public:
    virtual ~IMediaReceiver() = default;
    // Non-zero when the window took the frame as a key frame.
    virtual BOOL OnMediaFrame(WORD code, WORD channel, const BYTE *data, UINT length) = 0;
    // The shared media's play position moved (2202): the media-share view shows it again.
    virtual void OnMediaPosition() {}
};

// Which room window a media forwarder hands its packets to.
enum class MediaTarget { Video = 0, SecondVideo, MediaShare, Voice, Count };

// What the command line asks of this run.
enum class ExecuteMode { None, Player, AVSetting, ControlPanel, Login };

class IConfDlg : public IConnectionHost, public IVideoRecordHost {
public:
    IConfDlg();
    // The capture-size managers list their devices through these COM calls (tests hand in fakes).
    explicit IConfDlg(CBLComCalls &devices);
    virtual ~IConfDlg();
    IConfDlg(const IConfDlg &) = delete;
    IConfDlg &operator=(const IConfDlg &) = delete;

    // The application name as the session uses it: a trailing "_D" or "_d" removed.
    static std::wstring AppNameFrom(std::wstring name);

    // Refreshes the lobby whiteboard after the layout has been loaded.
    virtual void InitLobbyBoard() = 0;
    // The lobby's whiteboard, null where the session has none.
    virtual CBLBoard2 *LobbyBoard() { return nullptr; }

    // --- lobby: the server's lobby messages, the lobby lists, the page's commands ---
    // The lobby cases of the server's messages; the login answers go to OnLoginMessage.
    void OnLobbyUserLogin(const S_ENTIRE_USER &user);
    void OnLobbyUserLogout(const S_ENTIRE_USER &user);
    void OnLobbyUserListPage(const std::vector<S_ENTIRE_USER> &users);
    void OnLobbyConfUpdate(const wire::ConfUpdate &update);
    void OnLobbyConf(const S_CONFINFOEX &conf);
    void OnLobbyConfListEnd();
    // A conference opened on the server (303): into the lobby list and to the page.
    void OnConfOpened(const S_SERVERMSG *message);
    void SendLoginAgain();
    virtual void OnLoginMessage(WPARAM code, LPARAM message);
    void AddConfInfo(WORD code, const S_CONFINFOEX &conf);
    void AddLobbyUser(WORD code, const S_ENTIRE_USER &user);
    void RemoveLobbyUser(WORD userIndex);
    // Lookups in confList: a copy with room index 0xFFFF when absent, a pointer or null, the room
    // index of a conference code or 0xFFFF.
    S_CONFINFOEX GetConfInfo(WORD roomIndex) const;
    S_CONFINFOEX *FindConfInfo(WORD roomIndex);
    // The record of the conference that is open or entered: the replayed one in player mode, else
    // the lobby entry of the room, which the option and title changes keep current (currentConf,
    // a reset record outside a room, when the lobby lists none).
    S_CONFINFOEX &CurrentConfRecord();
    const S_CONFINFOEX &CurrentConfRecord() const;
    WORD FindRoomIndexByCode(const std::wstring &confCode) const;
    const S_ENTIRE_USER *FindLobbyUserById(const std::wstring &id) const;
    const S_ENTIRE_USER *FindLobbyUserByIndex(WORD userIndex) const;
    BOOL OpenMessengerSlot(BOOL findOnly, int *slot, WORD user, const std::wstring &id,
                           const std::wstring &name, int kind);
    // Routes one one-to-one event to the peer's message window, opening one in a free slot;
    // every slot taken shows "IDS_MSG_MESSAGE_OVERFLOW".
    void DeliverToMessenger(int kind, WORD user, const std::wstring &text, BOOL bringToFront,
                            BOOL setOffer = FALSE, uint32_t offerValue = 0, WORD extraWord = 0,
                            const std::wstring &extra = {}, uint32_t value = 0);
    // Tells every open message window whether a room is entered and which one.
    void TellMessengersRoom();
    // Creates, shows and focuses the message window of a newly taken slot.
    void OpenMessengerWindow(size_t slot, WORD user, const std::wstring &id, const std::wstring &name,
                             int kind);
    // The page's commands by text (copy-data) and by value (WM_WEB_EVENT 402 to 404).
    void OnWebLogin(const std::wstring &text);
    void OnWebConfJoin(const std::wstring &text);
    void AnswerConfList(HWND target);
    void AnswerUserList(HWND target);
    // Steps of the room, the options and the sharing that the lobby commands start.
    // FALSE while the room cannot be shown; the callers then refuse the open or join.
    virtual BOOL EnterRoomUI(WORD roomType, BOOL skipDepthCheck);
    // The server locked the agenda of the conference with this code: the pending opening goes on.
    virtual void CompleteOpenJoin(const std::wstring &confCode);
    // A refused open (302) or join (322): the reason's text to the user, the room left, the
    // refusal to the page.
    void OnConfRefused(WORD code, WORD reason);
    virtual void RequestRemoteControl(WORD userIndex);
    virtual void Relogin();
    virtual void OnWebSettingCommand(UINT code, const std::wstring &text);

    // --- logging and allocation (any thread) ---
    // The logging front end: nothing in player mode; otherwise as AddLogV.
    int AddLog(DWORD level, const wchar_t *format, ...);
    // Zero-filled arrays; an allocation failure logs one ERROR line and gives null.
    static BYTE *new_BYTE(int size);
    static wchar_t *new_TCHAR(int count);

    // --- texts, layout keys, menus, tooltips, skins ---
    static void ParseTextTable(LanguageTextTable &map, const wchar_t *text);
    void GetText(const std::wstring &key, std::wstring &text) const;
    std::wstring LoadText(const std::wstring &key) const;
    // Looks the key up in iniSections; a section other than 0xFFFF prefixes it with "%d_".
    void GetLayoutValue(const std::wstring &key, std::wstring &value, WORD section) const;
    // Appends a string item with the key's text; gives it the bitmap when there is one.
    BOOL AppendMenuText(HMENU menu, UINT id, const std::wstring &key, HBITMAP bitmap = nullptr);
    // The same on an owner-drawn menu of the kit; the bitmap (a resource id) when it is not 0.
    BOOL AppendMenuText(CMenuCH *menu, UINT id, const std::wstring &key, UINT bitmapId = 0);
    // The same two with a ready text: a plain menu's item gets the bitmap as its picture.
    static BOOL AppendMenuItem(HMENU menu, UINT id, const std::wstring &text, HBITMAP bitmap = nullptr);
    static BOOL AppendMenuItem(CMenuCH *menu, UINT id, const std::wstring &text, UINT bitmapId = 0);
    // TRUE when the pattern is not empty and occurs in the text (case-sensitive).
    static BOOL ContainsText(const std::wstring &text, const std::wstring &pattern);
    // Adds the tool window to the tooltip control with the key's text.
    BOOL AddToolTipText(HWND toolTip, HWND tool, const std::wstring &key);
    // Reads phone-book lines; each (key, first field, second field) goes to the sink.
    struct PhoneBookEntry {
        std::wstring name, number, type;
    };
    static std::vector<PhoneBookEntry> ParsePhoneBookEntries(const wchar_t *text);
    void ParsePhoneBook(const wchar_t *text);
    static void DeleteDirectoryTree(const wchar_t *folder);
    // The skin folder: "/skin" in the program folder, "/skinplay" while playing a recording.
    std::wstring SkinFilePath(const wchar_t *fileName) const;
    // Loads a skin picture by file name into any picture with LoadFromFile; 0 when the file is
    // missing (the picture is unchanged).
    template <typename Picture> int LoadSkinImage(const wchar_t *fileName, Picture *picture) const {
        const std::wstring path = SkinFilePath(fileName);
        if (!picture || ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return 0;
        return picture->LoadFromFile(path.c_str());
    }
    // The picture from the skin file, else from the "BACKIMAGE" resource of that id, drawn into
    // a display-compatible bitmap at useSize (its natural size when useSize is empty) and read
    // out as bits in the display's depth, rows from the picture's top. *bits receives a new array
    // of exactly info->biSizeImage bytes (free with delete[]); an array already in *bits is
    // freed and replaced. FALSE, *bits untouched, when neither source loads.
    BOOL LoadSkinImageBits(UINT resourceId, const wchar_t *fileName, BYTE **bits,
                           BITMAPINFOHEADER *info = nullptr, SIZE useSize = {0, 0});
    // The size the panes and the send control use placeholder picture `buffer` at: the "640"
    // pictures 0 to 8 at 640 x 480, the "806" ones at 806 x 470.
    static SIZE PlaceholderSize(size_t buffer) { return buffer < 9 ? SIZE{640, 480} : SIZE{806, 470}; }

    // --- main dialog services ---
    // Loads the room layout, refreshes the lobby board, tells every page window the main window
    // and enumerates the cameras. FALSE when the layout cannot be loaded.
    BOOL LoadLayoutAndNotify();
    // The fixed layout values and the per-room-type records of the layout resource.
    BOOL LoadLayoutIni();
    S_LOCALUSERINFO GetLocalUserInfo() const { return localUser; }
    HWND MainWindow() const { return mainDlg ? mainDlg->m_hWnd : nullptr; }

    // --- replies to the page ---
    // Registration of a control window (424): only a live window of another process, at most
    // kMaxWebWindows (dead ones pruned first); ignored for one already registered; answered with
    // notice 1000. TRUE when the window was added.
    BOOL RegisterWebWindow(HWND window);
    // The same rules without the answer (a login text's control window). TRUE when added.
    bool AdmitWebWindow(HWND window);
    // A live window of another process, which alone may be a page's control window.
    static bool IsPageWindowCandidate(HWND window);
    // A page command's sender or named window is a registered live page window.
    bool IsRegisteredWebWindow(HWND window) const;
    // Drops the handles of windows that have gone.
    void PruneWebWindows();
    // The window a list answer (404, 407) names may hear it: 0 (all pages) or a registered one.
    bool IsAnswerableWindow(UINT code, HWND window) const;
    // Lets messages of lower integrity through to the main window only while a registered page
    // runs below the client; closes it again when none does.
    void UpdateMessageFilter();
    static constexpr size_t kMaxWebWindows = 16;
    // Unregistration (1006): removes the window; with no live window left, OnWebWindowsGone.
    void UnregisterWebWindow(HWND window);
    void PostToWebWindows(UINT message, WPARAM code, LPARAM value, HWND target = nullptr);
    void SendCopyDataToWeb(WORD code, const std::wstring &text, HWND target = nullptr);
    void OnWebWindowsGone();
    void SendStatusToWeb(HWND target = nullptr);
    void SendWebSystemOptions(HWND target);
    static std::wstring FormatConfRecord(const S_CONFINFOEX &conf);
    // The status of notice 1005: connected, logged in, in a room, in the setup, a byte each; 0
    // while there is no connection object.
    uint32_t StatusValue() const;
    // The connection object's connected flag.
    virtual uint32_t IsConnected() const;
    // The connection has no server-recording upload (503 or 506) queued any more.
    virtual BOOL IsRecordUploadDone() const;
    // The procedure of every session timer on the main window.
    static void CALLBACK TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
    virtual void OnSessionTimer(UINT_PTR id);
    // How long a record may wait for one page window before the send is given up.
    UINT webSendTimeoutMs = 5000;

    // --- session methods whose work is done by the session's later parts; here they do the
    // least that keeps the host running ---
    virtual BOOL Initialize();
    virtual void Teardown(BOOL final);
    virtual void OnWebCommand(UINT code, LPARAM value);
    virtual void OnSocketEvent(WPARAM event, LPARAM value);
    virtual void OnLobbyMessage(WPARAM code, LPARAM message);
    virtual void OnConfMessage(WPARAM code, LPARAM message);
    virtual void OnBoardData(WPARAM code, LPARAM data);
    virtual void CloseDrawTool(BOOL destroy);
    virtual void OpenDrawTool(int show, int canvas);
    virtual void LeaveRoom(UINT reason);
    virtual void RequestJoinConference(WORD roomIndex);
    // A packet of the lobby board to the server as lobby board data (3100); bad ones are dropped.
    void SendLobbyBoardData(long length, const void *data);
    virtual void RunAVSettingMode();
    // The setup wizard closed: its object is deleted and a deferred start may go on.
    virtual void CloseAVSetting();
    // Reads the login fields of the command line into localUser and registers the page's
    // control window it names. A recording path or player word is not a login.
    virtual void GetServerEndpoint(const std::wstring &text);
    virtual void StartAVSettingOrPlay(const std::wstring &text);
    virtual BOOL ConnectLobby();
    virtual void OnViewerEvent(UINT code, const std::wstring &text);
    virtual void OnSharerEvent(UINT code, const std::wstring &text);
    virtual void OnKeyCommand(UINT command);
    // The skinned boxes: 1 for OK, 2 for Cancel, 3 for anything else. The modal box belongs to
    // owner (the main dialog when null) and goes when that window goes.
    virtual int ShowMessageModal(const std::wstring &text, WORD buttons, WORD timeoutSeconds, int mode,
                                 HWND owner = nullptr);
    virtual void ShowMessageModeless(int mode, const std::wstring &text, WORD buttons, HWND parent,
                                     WORD timeoutSeconds, WORD extra);
    // A modeless box that asks: the user's answer (1 OK, 2 Cancel, 3 the third button) goes to
    // onAnswer once the box is gone, so the caller does not wait and messages keep flowing.
    // The box's window, or null when it could not be made.
    virtual HWND ShowMessageAsking(int mode, const std::wstring &text, WORD buttons, HWND parent,
                                   std::function<void(int answer)> onAnswer);
    void SaveRoomWindowRect(BOOL save);
    // The answer to a peer's request to control the local desktop: 0 accepted, 1 declined, 2 a
    // desktop share runs, 3 a remote control runs.
    virtual void ReplyRemoteControl(WORD channel, int result);

    // --- services shared by the room windows ---
    // Saves the plain text of a rich-edit window to a file the user picks (".txt" added when the
    // name lacks it); TRUE when the user confirmed the file dialog.
    BOOL SaveChatText(HWND richEdit, HWND parent);
    BOOL SaveRichEditText(HWND richEdit, const std::wstring &path);
    static std::wstring WithTxtExtension(const std::wstring &path);
    // Puts the colour in front of the text as "rrggbb"; 0 means the own chat colour.
    void AddColorPrefix(std::wstring &text, COLORREF colour) const;
    // The program file's version, "%d.%d.%d.%d" when dotted, else the four numbers run together;
    // FALSE (out unchanged) when the version block cannot be read.
    BOOL GetAppVersion(BOOL dotted, std::wstring &out) const;
    static BOOL GetFileVersionText(const std::wstring &path, BOOL dotted, std::wstring &out);
    // The folder saved files go to: the given one, else the stored one, else a folder of that
    // name in the user's documents; created and stored as "SavePath".
    void SetSavePath(BOOL given, const std::wstring &path);
    // A one-to-one messenger window closed: its peer entry (by id, else by user index) goes and
    // its window slot is freed.
    void ReleaseMessengerSlot(const std::wstring &id, WORD userIndex);
    // Removes the first invitation-notice entry of that inviter and room.
    void RemoveInviteNotice(WORD inviter, WORD room);
    // The room is left outside the current call chain: the rectangle is stored now and the main
    // dialog gets WM_QUIT_ROOM.
    void PostQuitRoom(BOOL saveRect);
    // Asks whether to leave the room (the memo saved first); TRUE when the room may be left now.
    BOOL ConfirmCloseRoom();

    // ------------------------------------------------------------------ session main road
    // Room-type queries: a type of 0 (or 0xFFFF where noted) means the current roomType.
    BOOL IsRoomTypeAvailable(WORD type) const;
    WORD GetRoomTypeMaxUser(WORD type) const;
    int GetVideoCount(WORD type) const;
    int GetVisibleVideoCount() const;
    BOOL IsPipRoom(WORD type) const;
    BOOL IsDocumentRoom() const;
    BOOL IsDocumentOrSeminarRoom(WORD type) const;
    BOOL IsWideRoomType(WORD type) const;
    BOOL IsBigPane(WORD channel) const;
    // Which user levels hold the control right besides the chief (bits 10..11 of word 4).
    uint32_t ControlRightPolicy() const { return (confOption.U32(4) >> 10) & 3u; }
    static BOOL LevelHasControlRight(uint32_t policy, uint32_t level);
    BOOL HasControlRight(WORD channel) const;
    BOOL HasMediaShareRight(WORD channel) const;
    BOOL CanSendSecondVideo() const;
    std::wstring FormatUserName(const std::wstring &name, WORD level) const;
    void AddChatNotice(int kind, const std::wstring &text);
    WORD NextCallSerial() { return callSerial++; }

    // Media forwarders (connection threads). Each reads its room window under mediaLock and
    // calls it outside the lock; SetMediaReceiver clears a window and waits until no forwarder
    // is still inside it, so a window is never called while or after it goes away.
    BOOL OnVideoData(WORD code, MediaPacketView *view) override;
    BOOL OnSecondVideoData(MediaPacketView *view) override;
    BOOL OnMediaShareData(MediaPacketView *view) override;
    void OnVoiceData(WORD code, MediaPacketView *view);
    static void VoiceCallback(WORD code, MediaPacketView *view);
    void SetMediaReceiver(MediaTarget target, IMediaReceiver *receiver);
    BOOL IsPlayerMode() override { return playerMode ? TRUE : FALSE; }
    int GetReconnectCount() override { return static_cast<int>(reconnectCount); }
    WORD GetLocalUserIndex() override { return localUser.userIndex; }
    DWORD GetChatColor() override;
    DWORD GetAppVersion() override;
    DWORD GetRoomRightsFlag() override { return framerateChangeAllowed; }
    HWND GetRoomCtrlWindow() override;
    BOOL IsNetworkCongested() override;
    std::wstring GetAgendaCacheFolder() override { return DefaultAgendaCacheFolder(); }
    std::wstring GetAppName() override { return appName; }
    std::wstring GetRecordConfCode() override { return pendingConfCode; }
    std::wstring GetProgramFolder() override { return programFolder; }
    void OnPlayStart(uint32_t startTime, uint32_t endTime) override;
    // The chat line naming when a recording began: "<label>: YYYY<y> MM<m> DD<d> hh:mm:ss" in
    // local time; empty when the time cannot be converted.
    std::wstring PlayStartDateLine(uint32_t startTime) const;
    void OnPlayTime(DWORD milliseconds) override;
    size_t GetInboundLimitBytes() override { return inboundLimitOverride; }
    // The connection's room state copy and the playback's seek (RecordHost.cpp).
    void GetRoomRights(wire::record::StateContext &ctx) override;
    void SetRoomWideDrawTalk(BOOL draw, BOOL talk) override;
    void GetSnapshotInput(wire::record::SnapshotInput &in) override;
    void BeginStateReplay(WORD ownChannel) override;
    void SetReplayDrawRight(BOOL enable, BOOL granted) override;
    void LockRoomUpdates(int window) override;
    BOOL ClearBoardAndAgenda(BOOL onlyWithContent) override;
    void SetBoardRecordInfo(const std::wstring &confCode, BOOL unicode) override;
    void SetConfStateRecord(const uint8_t *state) override;

    // Conference options and page settings.
    void OnOptionKey(int key, const std::wstring &value);
    void ApplySystemOptions();
    void AddMediaShareFpsChoice(WORD value, int index);
    void AddMediaShareSizeChoice(WORD value, int index);
    void AddOfferedValue(WORD kbps);
    void InitValueList();
    void SetPageUrl(int type, const std::wstring &address, int width, int height);
    // The page's agenda for a conference to open (409): refused in player mode, during another
    // upload and in a room; otherwise kept and handed to the lobby board.
    void OnAgendaFilePath(const std::wstring &text);
    // Internet shortcut files on the desktop and, when its folder exists, in the programs menu
    // folder of that name (411). FALSE when nothing or only the desktop one was written.
    BOOL MakeDesktopShortcut(const std::wstring &name, const std::wstring &address);
    std::wstring ShortcutProgramName() const;
    // Moves the unpacked skin package into the program's skin folder (419); the files copied.
    int InstallSkinFolder(const std::wstring &folder);
    // The folder is the skin package folder the web control recorded ("SkinFilePath"): absolute,
    // no link, holding "<its name>.zip". Logged when not.
    bool IsRecordedSkinFolder(const std::wstring &folder);
    // A call from the page (421), dialled by the room's dial pad.
    void OnWebCall(const std::wstring &kind, const std::wstring &number);

    // Initialisation and execute modes.
    static ExecuteMode ClassifyCommandLine(const std::wstring &text);
    // The login fields of the command line into localUser; the page window it names, or null.
    HWND GetServerEndpointWindow(const std::wstring &text);
    void ReadSessionSettings();
    std::wstring AppRegistryKey() const;
    // In panel mode: the login values of the connected panel into localUser.
    void TakePanelLogin();
    // A panel's CREATE replaces the opening's fields (type, code, title, password) and sets the
    // options of a panel's room; false when no connected panel holds a new conference.
    bool ApplyPanelOpening(const std::wstring &confCode, std::array<std::wstring, 4> &fields);
    // The record of a panel's room: desktop sharing and sharing for everyone.
    static void MarkPanelRoom(S_CONFINFOEX &record);
    // A participant's entry confirmed: the panel hears CREATE with the room or JOIN 1.
    void AnswerPanelEntry();
    int GetMonitorCount();
    void UpdateMonitorInfo();
    static std::wstring GetFileName(const std::wstring &path);
    static std::wstring GetFileExt(const std::wstring &path);
    static std::wstring StripExtension(const std::wstring &path);

    // Camera and capture settings.
    static void CaptureSizeIndexToSize(SIZE *size, int index);
    void SetCaptureSize(int index, BOOL noSave);
    void SetSecondVideoCaptureSize(int index);
    // The own (second) camera restarted from its saved device with the stored format (ApplySettings.cpp).
    int ApplyVideoSettings();
    int ApplySecondVideoSettings(BOOL reapply);
    void ChooseSecondSourceMode();
    void SetFramerate(BOOL noSave, WORD fps, int bitrate);
    void SetSecondVideoFormat(BOOL noSave, int width, int height, int fps, WORD bitrateIndex);
    // Opens the own video window and its camera in the room; TRUE also when nothing is to be
    // opened (player, observer, own camera forbidden). FALSE without a video view or window.
    BOOL OpenMyCamera(int width, int height, BOOL keepSize, BOOL noCamera);
    // The send size of the own video for the view mode (0xFFFF: viewMode); 1 when a new size
    // was applied (and when there is nothing to apply it to), else 0.
    int UpdateVideoSendSize(WORD mode);
    // The send size with the view mode to the own video window as a size change.
    void SetOwnSendSize(int width, int height, uint32_t mode);
    // Detaches, stops and destroys the own video window and sets myVideoClosed.
    void CloseMyVideo();
    // Steps of SetCaptureSize: the open camera closed and opened again at the new size, or the
    // camera started in the existing window; the source mode by the room; command 470.
    void ReopenMyCamera();
    void StartMyCameraAgain();
    void ChooseOwnSourceMode();
    void SendOwnCameraState();
    // The items of a participant's video menu (or the own video's), texts from the text table.
    void BuildUserControlMenu(HMENU menu, BOOL hasRight, BOOL ownVideo);

    // Connection lifecycle.
    void OnDisconnected();
    void CloseSplash();
    void SendLoginNow();
    void OnLoginAccepted(const S_SERVERMSG *message);
    void OnLoginRefused(uint32_t reason);
    // The user's answer to the refusal box of that reason.
    void OnLoginRefusalAnswer(uint32_t reason, int answer);
    void OnSystemOption(const S_SERVERMSG *message);
    void OnAliveAnswer();
    static unsigned __stdcall PrinterPipeThread(void *session);
    // One poll of the printer pipe (pipe thread): a job record read from the spooler is left in
    // printJobRecord and the main window is posted WM_PRINT_JOB_READY.
    void ReadPrinterPipe();
    // The pipe's server process is the system's print spooler; else logged with its image.
    bool IsSpoolerPipe(HANDLE pipe) const;
    // The waiting job record, taken (empty: none). User-interface thread.
    std::vector<BYTE> TakePrintJob();
    // A file-data packet to that peer has been sent: its messenger window counts the bytes.
    void AddFileTransferProgress(WORD userIndex, DWORD bytes);
    // The messenger slot of the peer with that id, else with that user index; 0xFFFF none.
    WORD FindMessengerSlot(const std::wstring &id, WORD userIndex) const;
    // The send thread's notice of a file packet written to the socket (WM_PACKET_SENT).
    void OnPacketSent(const PacketSentNotice &notice);
    // Seconds the reconnection box counts down: 300 after more than three attempts, else 10.
    UINT ReconnectCountdown() const;
    // The countdown box; on OK the lost connection is made again (TRUE). Otherwise the
    // session is torn down and FALSE returned.
    BOOL OfferReconnect();

    // Teardown and the cursor in the full-screen view.
    void SetCursorVisible(BOOL show);
    static LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam);
    // One command to the desktop-sharing program "Sharer.exe" (its command line by the command
    // code); a command that needs the program running starts it first and runs at the tray
    // timer once its tray window is there. Nothing in player mode.
    void SendSharerCommand(UINT command, WORD a, WORD b);
    void OnTrayTimer();
    // The sharer's command line for a command; empty for an unknown code.
    std::wstring SharerCommandLine(UINT command, WORD a, WORD b) const;
    static bool SharerCommandNeedsTray(UINT command) {
        return command == 2001 || (command >= 2003 && command <= 2006) || command == 2010;
    }

    // Video stop, window state and the participants' menus of the room windows.
    void ToggleMyVideoStop();
    void ToggleMySecondVideoStop();
    void ApplyVideoStop(WORD channel, BOOL stopped);
    void ApplySecondVideoStop(WORD channel, BOOL stopped);
    // The own video's source: 2 (picture) when stopped; 1 alone in the room while no conference
    // record file is written; else 0 (camera).
    int OwnVideoSourceMode(BOOL stopped) const;
    void SendWindowState(WORD kind, BOOL state);
    // Sends the room's options as they stand (command 420): rights, visible video count, ...;
    // chatOn 0 or 1 replaces the room's chat-on option (the chat pane's switch), -1 keeps it.
    void SendRoomOptions(int chatOn = -1);
    // The own microphone state: low 16 bits the channel, bit 16 no microphone, bit 17 not
    // talking (or no microphone); sent as command 480 outside player mode.
    void SendMicState(DWORD *state, BOOL);
    // Codes 546 and 547: u16 user index at 2, u16 kind at 6 (1 to 4), state byte at 8.
    void OnWindowState(const BYTE *body, uint32_t length);
    // windowStateFlags holds the kinds in the order 3, 4, 2, 1.
    static int WindowStateSlot(WORD kind);
    void RebuildVideoMenu(BOOL hasRight);
    void RefreshRightMenus();
    // The drag of one video pane onto another: command 440 with the lower channel first when two
    // different channels are chosen; both choices are cleared.
    void SetSwapChannelFrom(WORD channel) { swapFrom = static_cast<int16_t>(channel); }
    void SetSwapChannelTo(WORD channel) { swapTo = static_cast<int16_t>(channel); }
    void SetChannelDragging(BOOL on) { dragging = on ? 1 : 0; }
    BOOL IsChannelDragging() const { return dragging ? TRUE : FALSE; }
    void SwapSelectedChannels();

    // Room entry and leave.
    CRoomInfo *GetRoomInfo(WORD type) const;
    // The 18 placeholder pictures of the video panes and the media-share background; FALSE when
    // the background has neither its skin file nor its resource.
    BOOL LoadPlaceholderPictures();
    // One placeholder buffer from the skin file, else the resource; FALSE (logged) when neither.
    BOOL LoadPlaceholder(size_t buffer, UINT resourceId, const wchar_t *fileName);
    // A room entered again in player mode shows the player's stopped-camera and video pictures.
    void ReloadPlayerPlaceholders();
    // The room windows in their order; FALSE when one could not be made (those made stay for
    // LeaveRoom to destroy).
    BOOL CreateRoomWindows();
    void DestroyRoomWindows();
    // "Room_Position" (or none) checked against the virtual screen and the work area.
    void LoadRoomPosition(RECT *rect, BOOL readRegistry);
    static void PlaceRoomRect(RECT *rect, int vx, int vy, int vw, int vh, int workW, int workH);
    BOOL ShowRoomWindow(BOOL enter);
    void ShowIntroImage();
    // The open request's record from the page's fields and the options in force.
    S_CONFINFOEX BuildOpenRecord(WORD type, const std::wstring &code, const std::wstring &title,
                                 const std::wstring &password) const;
    void OnConfOpenAck(const S_SERVERMSG *message);
    // Player mode: the recorded opening answer's record sets the room up (options, room parts,
    // room type, room index); a record naming no room type is dropped.
    void SetUpRecordedRoom(const S_SERVERMSG *message);
    void ApplyRecordedOptions(const S_CONFINFOEX &conf);
    void OnConfJoinAck(const S_SERVERMSG *message);
    void OnConfJoinInfo(const S_SERVERMSG *message);
    // A join notice of a student (user class 3) adds its ID to studentIds once; the own ID never.
    void NoteStudentJoin(const S_CHANNELSTATE &record);

    // ------------------------------------------------------------------ participants
    // A participant entered the room (channelChange 0, oldChannel 0xFFFF) or moved to another
    // channel (1, his previous channel): into the store and every window that shows him.
    void OnUserJoin(BOOL channelChange, const S_CHANNELSTATE *record, WORD oldChannel);
    // The view mode and full-screen state: from the server (local 0) or the room's windows.
    void RefreshRights(int mode, BOOL fullScreenOn, BOOL local);
    // A conference closed (110) or deleted (341) leaves the lobby list.
    void RemoveConfInfo(uint32_t code, WORD roomIndex);
    // The cases of the participants' and the room's messages.
    void OnConfClosed(uint32_t code, const BYTE *body, uint32_t length);
    void OnConfInfoChanged(const BYTE *body, uint32_t length, uint32_t extra);
    void OnUserQuit(const BYTE *body, uint32_t length);
    void OnBanished(const BYTE *body, uint32_t length);
    void OnChannelExchange(const BYTE *body, uint32_t length);
    void OnUserPositions(const BYTE *body, uint32_t length);
    void OnUserRight(const BYTE *body, uint32_t length);
    void OnRoomRight(const BYTE *body, uint32_t length);
    void OnViewMode(const BYTE *body, uint32_t length, uint32_t extra);
    // Applied by the first view-mode message of a room: the role, the room-wide flags, the
    // frame shown and brought forward; then the room is ready. Once per room.
    void OnJoinRole(const S_CONFINFO *head, uint32_t extra);
    // The room's chief moved; silent for a channel exchange.
    void OnPresiderChange(BOOL silent, WORD newChief);
    // The conference (lecture) state record of 533; null does nothing.
    void OnConfState(const BYTE *body);
    // The room type changed (382, or found by the join role); notify logs it, replay non-zero
    // for a replayed record.
    void OnConfTypeChange(const S_CONFINFO *head, BOOL notify, int replay);
    void ApplyRoomTypeLayout(WORD oldType);
    void RefreshParticipantVideoPanes(WORD oldType);
    // The own video's send profile again after the document room: the room's frame rate (else
    // the own setting) and the stored send size (else the room type's normal one, then stored).
    void ReapplyOwnSendProfile();
    void NotifyConfDeleted(uint32_t code, WORD reason);
    // Leaves the room after a banish (211) or deletion (212); through the posted quit while the
    // own video's settings dialog runs its modal loop.
    void LeaveOnRemoval(UINT reason);
    // Sends the window a WM_SIZE of its own client size, so that it lays itself out again.
    static void SendOwnSize(classlib::CWnd *window, WPARAM kind = SIZE_RESTORED);
    // Plays a wave resource of the language library asynchronously.
    virtual void PlayRoomSound(UINT resourceId);
    // A conference record file of this client is being written.
    BOOL IsRecordFileWritten() const;
    // The own camera with company; alone, every video runs while runAlone holds (the room is
    // recorded), else the source is left as it is.
    void ApplyOwnCameraSource(BOOL runAlone);
    // The second camera's source the same way; alone and not kept running, aloneSource (-1
    // leaves it).
    void ApplySecondVideoSource(BOOL runAlone, int aloneSource);
    // The rule of both: the camera (0) with company; alone, every video runs while runAlone
    // holds, else aloneSource (-1 leaves it).
    void ApplyCompanySource(const std::function<void(int)> &setSource, BOOL runAlone, int aloneSource);
    // The agenda list's document control follows the right, outside player mode.
    void EnableAgendaDocumentControl(BOOL enable);
    // In the presenter-only view of a playback: the participant of the channel in that pane.
    void ShowChannelInPane(WORD pane, WORD channel);
    // The show/hide and popup buttons of the panes and the video view's count button.
    void RefreshPaneButtons();
    // The view-mode memories of RefreshRights: those kept for room entry are cleared on entry,
    // the full-screen copy when the room is left.
    void ResetViewModeMemories(BOOL entering);

    // The IDs of invited-class participants who joined (for the invitation page).
    std::vector<std::wstring> invitedIds;
    // The conference state record (12 bytes) of the last 533.
    std::array<uint8_t, 12> confStateRecord{};
    // View-mode memories of RefreshRights.
    uint32_t videoPoppedOnFullScreen = 0;
    uint32_t videoPoppedInVideoMode = 0;
    uint32_t videoPoppedInVideoModeFull = 0;
    uint32_t pendingSendSize = 0;
    // The room type before the change OnConfTypeChange is applying.
    uint16_t previousRoomType = 0;
    uint32_t roomUpdatesLocked = 0;

    // ------------------------------------------------------------------ room services
    // Recordings the server makes: the file recording (command 500) and the MP4 recording fed
    // by this client (503). A toggle starts when neither runs nor is asked for, else it stops.
    void ToggleServerRecord();
    void ToggleMp4Record();
    // Tried at most once per room each, when the rule of option word 24 (bits 4..11) allows:
    // the room's first rights, a participant joining the ready room, the conference running.
    void AutoStartServerRecord();
    void AutoStartMp4Record();
    // The local video recordings' view of the session (session/VideoRecording.cpp).
    BOOL GetVideoRecordSetup(Setup &out) override;
    BOOL IsServerMp4Recording() override;
    void SetVoiceRecordFlag(BOOL on) override;
    void OnPlaybackEnded() override;
    // 505 with the start asked for by this client: the connection's MP4 recorder writes
    // mp4FilePath and streams it.
    void StartServerMp4Writer();
    // The automatic-start rule: 0 and 4 never; 1 below 2 participants; 2 with the control right;
    // 3 with it and 2 or more participants; any other value always.
    static BOOL AutoStartRuleAllows(uint32_t rule, BOOL hasControlRight, uint32_t participants);
    // The presenter (a user index; 0xFFFF clears) applied to every room window.
    void SetPresenter(WORD user);
    // Codes 553 and 555: the presenter's user index is the body's first u16.
    void OnSetPresenterMessage(const BYTE *body, uint32_t length);
    // Presenter mode: bits 6..7 of the option byte 20.
    uint32_t PresenterMode() const { return (confOption.U8(20) >> 6) & 3u; }
    // The second video is switched on for the conference and this room.
    BOOL IsSecondVideoAllowed() const {
        return (confOption.U8(306) & 1u) && secondVideoAvailable ? TRUE : FALSE;
    }

    // ------------------------------------------------------------------ talk and media state
    // What the others in the room say and do: chat, pushed files, presenter requests, recording
    // notices, camera, microphone, window and media-share state. Each takes the body with the
    // length received and drops (with a log line) what does not fit in it.
    void OnRoomChat(const BYTE *body, uint32_t length);
    void OnFilePushMessage(uint32_t code, const BYTE *body, uint32_t length, uint32_t extra);
    void OnPresenterRequest(const BYTE *body, uint32_t length);
    void OnPresenterRefused(uint32_t code, uint32_t reason);
    void OnRecordNotice(uint32_t code, const BYTE *body, uint32_t length);
    void OnCameraInfo(const BYTE *body, uint32_t length);
    void OnMicStateMessage(const BYTE *body, uint32_t length);
    void OnCamControlMessage(const BYTE *body, uint32_t length);
    void OnRemoteSetting(const BYTE *body, uint32_t length);
    void OnVideoPopupMessage(uint32_t code, const BYTE *body, uint32_t length);
    void OnMaximizeMessage(const BYTE *body, uint32_t length);
    void OnMediaShareMessage(uint32_t code, const BYTE *body, uint32_t length);
    // One-to-one messages, invitations and their refusals (611 to 662; the reason of a refusal is
    // its own packet's extra word), calls (801, 802) and the phone book (901, 902, 912).
    void OnPeerMessage(uint32_t code, const BYTE *body, uint32_t length, uint32_t extra);
    void OnPhoneMessage(uint32_t code, const BYTE *body, uint32_t length, uint32_t extra);
    // The own video is shown in the grid (or someone pops videos out); the own media share plays.
    BOOL IsOwnVideoShown() const;
    BOOL IsOwnMediaSharePlaying() const;
    // The text key of a call refusal's reason; empty for a reason that shows nothing (105).
    static std::wstring PhoneRefusalKey(uint32_t reason);
    // The size of an offered file as the notices give it: kilobytes of 1000 bytes, at least 1.
    static uint32_t OfferKilobytes(uint32_t bytes) { return bytes / 1000 ? bytes / 1000 : 1; }
    // The remote-settings record (535/534); a one-to-one text is cut to this many characters.
    static constexpr size_t kRemoteSettingSize = 13;
    static constexpr size_t kMessengerTextUnits = 1005;

    // Desktop video to terminals and the room view while a desktop is shared.
    BOOL StartDesktopVideo(BOOL start);
    void OnShareViewSwitch(BOOL start);
    void SendShareDesktopStart(WORD sharer);
    BOOL IsVideoPausedForShare() const;
    // Outside player mode, another participant's desktop is shared.
    BOOL IsRemoteSharing() const;
    // Copy-data to the viewer program's window, the text without its terminator.
    void SendCopyDataToViewer(WORD code, const wchar_t *text);

    // Desktop sharing through the sharing programs. StartViewer runs "Viewer.exe" for the
    // sharer's desktop (command 1000: remote control of it).
    void StartViewer(UINT command, WORD sharer);
    // Codes 711, 712 and 722 from the server.
    void OnShareDesktopMessage(WORD code, const BYTE *body, uint32_t length, uint32_t extra);
    // The desktop-share window, created once as a child of the room frame; DestroyDSDlg lets the
    // viewer's window go first.
    void CreateDSDlg();
    void DestroyDSDlg();
    // Events 5025 to 5030 count only from the program folder's "Viewer.exe", 6025 to 6028 only
    // from its "Sharer.exe": the sending window belongs to a process of that file or, without a
    // sending window, such a process runs.
    BOOL IsSharingProgramSender(ULONG_PTR code, HWND sender) const;
    // A field of a sharing program's command line: no control character and no quote, and, unless
    // it is written in quotes, no space either.
    static bool IsCommandLineField(const std::wstring &field, bool quoted);
    // Runs "Sharer.exe" or "Viewer.exe" of the program folder with the arguments.
    void RunSharingProgram(const wchar_t *program, const std::wstring &arguments) const;
    // The own video's source after a share ends.
    void ChooseOwnSourceAfterShare();
    // The room's views for the view mode, the board's active state and the bar's parent after a
    // share window docked, floated or went away.
    void ShowViewsAfterShare();
    // Over another's desktop shown docked in full screen, the viewer decides which room controls
    // show: the bar along the top of the monitor, the tool column, the media-share tool bar.
    void ShowFullScreenShareControls(BOOL title, BOOL pane, BOOL toolBar);
    // The share start or end answered to the panel and shown in the settings window.
    void ReportShareToPanel(BOOL on);
    std::wstring lastViewerCommandLine;

    // The whiteboard notification library, loaded from the program folder once a connection
    // is made; freed with the session.
    void LoadBoardNotifyLib();
    void FreeBoardNotifyLib();
    static constexpr wchar_t kBoardNotifyLibName[] = L"WBSignalDll.dll";

    // Keys and the room board.
    // Ctrl with 'P' ('D' with the German library), 'E', 'O', 'S'.
    void OnRoomHotKey(WORD key);
    BOOL IsBoardEditing() const;
    // The granted flag is the local user's draw right; the board follows it unless the local
    // user has the control right.
    void SetDrawRight(BOOL enable, BOOL granted);
    // Code 731: the annotation tool's key command, the u32 at offset 2.
    void OnDrawToolKeyMessage(const BYTE *body, uint32_t length);

    // Room-type services, panes and transparency.
    // The text of the type's key; a negative type means the current one.
    void GetRoomTypeName(std::wstring &out, int type) const;
    BOOL IsSideCroppedPane(WORD channel) const;
    // Every local encoder sends a key frame.
    void MakeKeyFrames();
    void AutoSwapChannels();
    void RenumberChannel(WORD oldChannel, WORD newChannel);
    void OnRoomTypeChanged(WORD oldType);
    S_MEDIASHAREINFO *GetMediaShareInfo() { return &mediaShare; }
    void RefreshMediaShareRight();
    int CountOpenPanes() const;
    BOOL HasSeveralOpenPanes() const;
    void GetPaneAnchor(POINT *anchor) const;
    void SaveVideoViewRect();
    // Layered-window alpha; disabling makes the window opaque again.
    static void SetWindowTransparency(BOOL enable, BYTE alpha, HWND window);
    void ApplyPaneTransparency(BOOL enable, WORD *alpha, HWND slider, HWND window);
    // The printed-document window of the main dialog: created once, then placed.
    void ShowPrintView();
    void PlacePrintView();
    // The camera control pad, created once (shown by its callers), and its target: TRUE when
    // the own serial camera answered on the port.
    void ShowCamControl();
    BOOL SetCamControlTarget(WORD channel, WORD port);
    // The port argument of SetCamControlTarget for the configured serial camera:
    // "SonyCameraComPort" - 1, 0 when none is configured (the value is -1 or 0 then).
    WORD SerialCameraPortArg() const;
    // From the document open dialog: slideShow is kept unless hiddenOption, and the board gets
    // slideShow, or FALSE with hiddenOption.
    void SetPptSlideShow(BOOL slideShow, BOOL hiddenOption);
    void SetHwpAutomation(BOOL on);
    // Turns the board's edit preview on whatever the argument (the open dialog passes its
    // hidden check), keeps it and stores "Use_EditPreview" = 1.
    void EnableEditPreview(BOOL unused);
    void ShowShareNotice(UINT value);
    void FocusChatInput();
    void NotifyRecordEnd();

    // Participants, playback and lookups.
    BOOL GetRoomUserIdentity(WORD channel, WORD *userIndex, std::wstring *id, std::wstring *name);
    void RemoveAllRoomUsers();
    void ResetPlayback(WORD keepBoard, BOOL reset, BOOL keepRoom);
    void GetPositionName(std::wstring &out, WORD position) const;
    void GetCurrentConfTitle(std::wstring &out) const;
    BOOL HasInviteNotice(WORD a, WORD b) const;
    BOOL SetMessengerPeerIndex(WORD userIndex);
    std::list<S_CONFINFOEX>::iterator FindConfNode(WORD roomIndex);
    std::list<S_ENTIRE_USER>::iterator FindLobbyUserNode(WORD userIndex);
    // "rrggbb" as R + G*256 + B*65536; 0 for a text that is not six hexadecimal digits.
    static COLORREF HexStringToColor(const std::wstring &text);
    // The five lines of the credits the chat's "/credit" command shows.
    static void GetCreditNames(std::array<std::wstring, 5> &names);

    // The print view, camera pad and notice bar the session made, destroyed with it.
    void DestroyServiceWindows();

    // The docked video list is expanded (1) or collapsed to its caption (0).
    uint32_t videoViewFullRect = 1;
    // The printed-document window ShowPrintView made; printView may name the room frame's.
    CVirtualPrinterDlg *printViewOwned = nullptr;

    // Room-type groups and the room frame's layout.
    // How many types of the picker's grid, VGA and 16:9 groups the conference allows.
    int CountGridRoomTypes() const;
    int CountVgaRoomTypes() const;
    int CountWideRoomTypes() const;
    // The video slots the view mode and the video view's state give the type: 1 without a
    // video view.
    int GetVideoSlotCount(WORD type) const;
    // 0 means the current type.
    BOOL IsVgaOrWideRoomType(WORD type) const;
    // The video view shows only the presenter's panes (option word 0 bit 2), not for a user
    // with the control right or an observer.
    BOOL IsPresenterOnlyView() const;
    // TRUE while a local recording needs the camera pictures: the media-share, second-video and
    // own senders stop sending and take the camera; FALSE sends again from the still picture.
    void SetAllVideoRunning(BOOL captureOnly);
    // Places every pane of the room frame (wire::ArrangeRoom); the flags: refit the floating
    // video window, the side column's show/hide command, a full-screen change, re-place the
    // column without toggling it.
    void ArrangeRoomWindows(BOOL refitVideo, BOOL sideColumnCommand, BOOL fullScreenChanged,
                            BOOL keepSideColumn);
    // The side column's state before the room went full screen.
    uint32_t sidePaneShownSaved = 1;
    // The visible count the floating video window was last sized for.
    uint16_t lastVisibleVideoCount = 0;

    // ------------------------------------------------------------------ state
    CConfClientDlg *owner = nullptr; // the main dialog that contains this object
    classlib::CDialog *mainDlg = nullptr;

    uint32_t defaultSendWidth = 640;
    uint32_t defaultSendHeight = 480;
    uint32_t defaultSendFps = 5;
    uint32_t questionAvailable = 0;
    uint32_t secondVideoAvailable = 0;
    uint32_t layoutBusy = 0;
    uint32_t confOpenExtra = 0;
    MonitorInfo monitors;
    S_CONFOPTION confOption;
    S_CONFOPTION confOptionSaved;
    S_LOCALUSERINFO localUser;
    OfferedValues mediaShareBitrate;
    OfferedValues mediaShareMaxFps;
    OfferedValues mediaShareMaxSize;
    std::wstring appName;
    std::wstring programFolder;
    std::wstring commandLine;
    std::array<HMENU, 2> roomMenus{};
    std::array<uint16_t, 6> infoBoxButtonX{};
    std::array<int32_t, 16> layoutValues{};
    RECT roomRect{};
    uint32_t roomMaximized = 0;
    uint32_t useEditPreview = 0;
    std::array<uint32_t, 4> paneStates{};
    uint32_t sidePaneShown = 0;
    uint32_t inRoom = 0;
    UniqueFont defaultFont;
    uint16_t roomType = 0;
    CameraStateBlock camState;
    CameraStateBlock camState2;
    uint32_t captureSizeSecond = 0;
    uint32_t captureSize = 0;
    // The capture size index the own camera opened at (the setting may be automatic).
    uint32_t captureSizeEffective = 0;
    // Every video runs even for a lone participant, and the own video's source is set by hand:
    // each takes the own video out of the room's own rule.
    uint32_t alwaysSendVideo = 0;
    uint32_t ownVideoOverride = 0;
    // The option text the own video's H.264 encoder was opened with.
    std::wstring h264Option;
    uint32_t myVideoClosed = 1;
    // Camera and layout settings read at start-up.
    uint32_t myVideoReverseHoriz = 0;
    uint32_t myVideoReverseHorizSV = 0;
    uint32_t videoDeinterlacing = 0;
    uint32_t videoDeinterlacingSV = 0;
    uint32_t dualMonitorFullScreen = 0;
    uint32_t shareScreenIndex = 0;
    uint32_t sonyCameraComPort = 0;
    uint32_t crossBarInputPin = 0;
    uint16_t scaleBig = 0;
    std::wstring pendingConfCode;
    // Room rights, in the order the room-rights messages set them.
    uint32_t framerateMode = 0;
    uint32_t drawForAll = 0;
    uint32_t talkForAll = 1;
    uint32_t chatForAll = 1;
    uint32_t recordAllowed = 1;
    uint32_t callAllowed = 1;
    uint32_t drawRightGranted = 1;
    uint32_t framerateChangeAllowed = 1;
    uint32_t desktopShareForAll = 0;
    uint32_t shareForAll = 0;
    uint32_t mediaShareForAll = 0;
    uint32_t pageMoveAllowed = 1;
    uint32_t rightFlag12 = 1; // bit 7 of the room's flag word at 22, kept as the room has it
    uint32_t openChat = 1;
    uint32_t rightFlag14 = 0; // bit 28 of the room's flag word at 14, kept as the room has it
    uint32_t frameRateSetting = 5;
    uint32_t frameRateMax = 30;
    uint32_t roomFramerate = 0;
    uint32_t userPositionsReceived = 0;
    uint16_t connectedController = 0;
    HWND viewerWnd = nullptr;
    HWND viewerChild = nullptr;
    std::wstring savePath;
    uint32_t avSettingMode = 0;
    CAVSettingDlg *avSettingDlg = nullptr; // owned
    uint32_t playerMode = 0;
    S_CONFINFOEX currentConf;
    CCamControlDlg *camControlPad = nullptr;
    uint16_t camControlUser = 0xFFFF;
    uint16_t camControlPort = 0;
    uint32_t camControlIsOwn = 1;
    uint32_t pptSlideShow = 0;
    std::array<uint32_t, 4> windowStateFlags{0, 0, 1, 0};
    volatile LONG printerPipeStop = 0;
    // The job record the pipe thread read and the user-interface thread has not taken yet (empty:
    // none); written by the pipe thread, taken on WM_PRINT_JOB_READY, both under printJobLock.
    classlib::CriticalSection printJobLock;
    std::vector<BYTE> printJobRecord;
    uint16_t pendingShareStart = 0xFFFF;
    std::list<S_INVITENOTICE_LIST> invitations;
    CCaptureSizeManager captureSizes;
    CCaptureSizeManager captureSizesSecond;
    std::list<S_AVDEVICE> audioDevices;
    std::list<S_AVDEVICE> videoDevices;
    DesktopVideoSender *desktopVideo = nullptr;
    // The one window shared instead of a display, null when a display is shared.
    HWND sharedWindow = nullptr;
    LanguageTextTable textTable;
    LanguageTextTable iniSections;
    std::array<uint8_t, 3> chatColour{};
    std::list<S_CONFINFOEX> confList;
    std::list<S_ENTIRE_USER> lobbyUsers;
    CRoomUserInfo *roomUsers = nullptr;
    std::array<BYTE *, 18> imageBuffers{};     // owned, delete[]
    std::array<long, 18> imageBufferBytes{};   // byte count of each, as read out
    CVLControl *panelServer = nullptr;         // owned; panel mode only
    CPanelSessionHost *panelHost = nullptr;    // owned; outlives panelServer
    CWhiteBoardDlg *panelWhiteBoard = nullptr; // owned; the panel's white board window
    CVLInterface *conn = nullptr;
    CSplashDlg *introImage = nullptr;
    CRoomMainViewDlg *roomFrame = nullptr;
    POINT lastCursorPos{};
    uint16_t framerate = 5;
    uint16_t framerateSecond = 5;
    uint32_t secondWidth = 640;
    uint32_t secondHeight = 480;
    uint32_t secondBitrateIndex = 3;
    std::list<S_MESSAGEINFO> messengerPeers;
    std::array<CMessangeDlg *, 100> messengers{};
    CNoticeDlg *noticeDlg = nullptr;
    int16_t pendingRoom = -1;
    HMODULE boardNotifyLib = nullptr;
    void *boardNotifier = nullptr;
    std::wstring pendingSharerCommand;
    S_MEDIASHAREINFO mediaShare;
    uint16_t callSerial = 0;
    // The room windows, in this order; null until created.
    CSVideoDlg *myVideo = nullptr; // owned; CloseMyVideo deletes it
    // The send size last applied to the own video; 0 until then and after a room is left.
    uint32_t ownSendWidth = 0;
    uint32_t ownSendHeight = 0;
    CRoomCtrlDlg *roomCtrl = nullptr;
    CRoomTxtChatDlg *txtChat = nullptr;
    CRoomUserListDlg *userList = nullptr;
    CRoomVideoViewDlg *videoView = nullptr;
    CRoomMediaShareViewDlg *mediaShareView = nullptr;
    CRoomAgendaListDlg *agendaList = nullptr;
    CEBookDlg *ebook = nullptr;
    CQuestionDlg *questionDlg = nullptr;
    CRoomSecondVideoDlg *secondVideo = nullptr;
    CManageToolDlg *manageTool = nullptr;
    CDSDlg *dsDlg = nullptr;
    CPlayerDlg *playerDlg = nullptr;
    CFileUploadStateDlg *uploadState = nullptr;
    CVirtualPrinterDlg *printView = nullptr;
    CFloatingBoardToolDlg *floatingBoardTool = nullptr;
    CShareDrawToolDlg *shareDrawTool = nullptr;
    CSonyCam serialCamera;
    std::vector<HWND> webWindows; // registration order
    bool messageFilterOpen = false; // UpdateMessageFilter let lower integrity in
    // The sender of the page command being handled (user-interface thread); 0 outside one, so a
    // login text read then came from the command line.
    HWND webCommandSender = nullptr;
    std::wstring dssAddress;
    int16_t myChannel = -1;
    int16_t chiefChannel = -1;
    uint16_t presenter = 0xFFFF;
    uint32_t fullScreen = 0;
    uint32_t dragging = 0;
    int16_t swapFrom = -1;
    int16_t swapTo = -1;
    uint16_t roomUserCount = 0;
    std::list<S_USERPOSITION> userPositions;
    std::array<CRoomInfo *, 50> roomInfo{}; // types 1 to 50, owned
    void *internetSession = nullptr;
    HANDLE printerPipeThread = nullptr;
    uint32_t serverRecording = 0;
    uint32_t serverRecordRequested = 0;
    uint32_t mp4Recording = 0;
    uint32_t mp4RecordRequested = 0;
    uint32_t mp4Writing = 0;
    uint32_t autoRecordDone = 0;
    uint32_t autoMp4Done = 0;
    HHOOK mouseHook = nullptr;
    uint32_t monitorCount = 0;
    uint32_t cursorShown = 1;
    uint32_t lastMoveTick = 0;
    uint16_t editionCode = 0;
    uint32_t boardDataFlag = 0;
    uint32_t viewMode = 0;
    uint32_t viewerStartedFor = 0xFFFF;
    uint32_t desktopSharer = 0xFFFF;
    uint32_t remoteController = 0xFFFF;
    uint32_t shareArea = 0;
    uint32_t roomReady = 0;
    int16_t roomIndex = -1;
    uint32_t closing = 0;
    uint32_t shareStartNoticePending = 0;

    // Login, connection and lobby state.
    uint32_t sessionStarted = 0;
    uint32_t loginFailed = 0;
    uint32_t loggedIn = 0;
    uint32_t closedByServer = 0;
    uint32_t sharerHold = 0;
    uint32_t reconnectCount = 0;
    uint32_t reconnected = 0;
    std::wstring reconnectConfCode;
    uint32_t loginGroupCode = 0;
    uint32_t loginRefusal = 0;
    HWND loginRefusalBox = nullptr; // the open refusal box, whose answer is awaited
    uint32_t reloginCount = 0;
    uint32_t nameOnlyLogin = 0;
    uint32_t webLaunched = 0;
    uint32_t aliveSentTick = 0;
    uint32_t congestedAliveMs = 0;
    uint32_t voiceLogOpen = 0;
    // The encoder option text the chat's "/codec" sets.
    std::wstring codecOption;
    uint32_t confListComplete = 0;
    uint32_t confListStale = 0;
    uint32_t userListComplete = 0;
    uint32_t userListStale = 0;
    uint32_t firstLoginSetup = 0;
    // The camera buttons held down (own or remote camera) and the move repeated by timer 1254.
    struct CameraRepeat {
        BOOL ownHeld = FALSE;
        BOOL remoteHeld = FALSE;
        uint16_t action = 0;
        uint16_t target = 0xFFFF; // user index
        uint32_t count = 3;
    } camRepeat;
    std::wstring otherProgramName;
    std::wstring otherProgramArgs;
    uint32_t runOtherProgram = 0;
    // Web-page commands.
    std::wstring pendingOpenText;
    std::wstring webPageUrl;
    uint32_t webKey100Value = 0;
    std::array<uint32_t, 187> optionKeyCounts{};
    uint32_t agendaUploading = 0;
    HWND agendaRequester = nullptr;
    std::wstring agendaFilePath;
    uint32_t agendaUploadStep = 0;
    uint32_t reservedConfFlag = 0;
    std::wstring text414;
    int value7025 = 0;
    std::wstring ebookTitle;
    int ebookLevel = 0, ebookStep = 0, ebookPage = 0;
    // Room state.
    uint32_t confState = 0;
    uint32_t roomMaxUsers = 0;
    uint32_t closePending = 0;
    uint32_t ownJoinTime = 0;
    uint32_t recordCaptureFull = 0;
    uint32_t presenterRequestPending = 0;
    int16_t previousChannel = -1;
    uint32_t confCreatedByMe = 0;
    uint32_t quitPending = 0;             // PostQuitRoom stored the rectangle already
    uint32_t roomTypeChanging = 0;        // set around a room-type change
    CBLPictureEx mediaShareBackground; // the media-share pane's picture, loaded at room entry
    std::wstring offeredFileName;
    std::wstring mp4FilePath;
    std::wstring phoneBookText; // the phone book as last loaded, at most kPhoneBookUnits
    static constexpr size_t kPhoneBookUnits = 4000;
    CInfoDlg2 *waitRecordBox = nullptr; // the modeless box shown while the server upload ends

    // Media forwarders: the room windows they hand packets to, and how many forwarders are
    // inside each one; both guarded by mediaLock.
    classlib::CriticalSection mediaLock;
    std::array<IMediaReceiver *, static_cast<size_t>(MediaTarget::Count)> mediaReceivers{};
    std::array<int, static_cast<size_t>(MediaTarget::Count)> mediaBusy{};
    std::array<uint32_t, 500> videoStopByChannel{};
    // Login and connection.
    HWND loginWebWindow = nullptr;
    std::wstring loginServerAddress; // the second copy of the server address
    std::wstring webPageHost;
    uint32_t panelLogin = 0;
    // Session timer periods; only the test build lets its tests shorten them.
    UINT aliveIntervalMs = 30000;
    UINT aliveTimeoutMs = 6000;
    UINT reconnectCountdownOverride = 0;
    // Received bytes that may wait for the dispatch thread; 0 keeps the connection's own.
    UINT inboundLimitOverride = 0;
    // Page addresses by type, and the sizes kept for types 1, 3 and 5.
    std::array<std::wstring, 6> webPageUrls;
    std::array<SIZE, 6> webPageSizes{};
    // The students whose join notice came in this room, in order, also after they left; emptied
    // when the room is left. The student-management page names them.
    std::vector<std::wstring> studentIds;
    struct AutoRecordSettings {
        uint32_t startTrigger = 0;
        uint32_t stopTrigger = 0;
        std::wstring fileName;
        std::wstring fileExt;
    } autoRecordSettings;
    // File filters of the open dialogs.
    std::wstring mediaFilterComma, mediaFilterSemicolon, soundFilterComma, soundFilterSemicolon;
    std::wstring boardDocumentFilter;
    ExecuteMode executeMode = ExecuteMode::None;
};

// Window-enumeration callback: destroys a window with the modal-frame style whose parent or
// owner is the given owner, so no modal box of a closed room stays open. Always TRUE.
BOOL CALLBACK CloseOwnedModalDialogs(HWND window, LPARAM owner);

// The session object and the main dialog that contains it, for code with no object at hand.
extern IConfDlg *g_pConfDlg;

// The running session's text for the key; empty without a session or for a missing key.
std::wstring SessionText(const wchar_t *key);
extern CConfClientDlg *g_pMainDlg;
