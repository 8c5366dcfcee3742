// The participant list of the room (template 133, docked in the side pane host): one row per
// participant with the board and voice icons, the name and its position tag, the chief's row
// first and the presenter's second, the rest sorted by join time or name, a find box and the
// count in the title. Created by the session on room entry and destroyed on leave;
// user-interface thread. The rows are kept here (rows) and shown in the list control 1000; every
// method is safe while the window does not exist.
#pragma once

#include "ImageListCtrl.h"
#include "RichEditCtrlQX.h"
#include "UserMenuRules.h"

#include "room/FloatingPane.h"
#include "shell/BLBitmapButton.h"
#include "shell/BLPictureEx.h"
#include "shell/HBitmapButton.h"
#include "shell/VLConfDialog.h"

#include "classlib/Gdi.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct S_ROOMUSERINFO;
class CSettingDlg_Quck;

class CRoomUserListDlg : public CVLConfDialog {
public:
    static constexpr UINT kTemplate = 133;
    // Sort modes.
    static constexpr int kByJoinTime = 0;
    static constexpr int kByNameAscending = 1;
    static constexpr int kByNameDescending = 2;
    // List columns.
    enum Column {
        kColSpacer0,
        kColBoard,
        kColVoice,
        kColSpacer3,
        kColName,
        kColPosition,
        kColChannel,
        kColJoin
    };
    // Find box, Ctrl+F and the options menu's find item.
    static constexpr UINT kCmdToggleFind = 32790;
    static constexpr UINT kCmdFindNext = 20044;

    explicit CRoomUserListDlg(classlib::CWnd *sideColumn);
    ~CRoomUserListDlg() override;

    struct Row {
        std::wstring id, name;
        uint16_t channel = 0xFFFF;
        BOOL talk = FALSE, draw = FALSE;
        uint16_t userClass = 0xFFFF;
        uint16_t joinTime = 0;
        BOOL chief = FALSE;
        BYTE speakingLevel = 0; // the last voice level reported for the participant
        std::wstring boardKey;  // column 1
        std::wstring voiceKey;  // column 2
        std::wstring position;  // column 5
    };

    void AddUserRow(const std::wstring &id, const std::wstring &name, uint16_t channel, int forceBoard,
                    BOOL talk, BOOL draw, uint16_t userClass, uint16_t joinTime);
    void RemoveUserRow(uint16_t channel);
    // For every row but control-right holders and the presenter: the draw (or talk) icon and the
    // record's right.
    void ApplyRightToAll(BOOL draw, BOOL value);
    // The participant menus 1 (control right), 2 (room owner) and 3 (everybody else) from the
    // room's options; menu 1 alone unless asked for the others.
    void BuildUserMenus(int withMenu2);
    // The options menu under button 1409: invite, call, find, sort and the room-wide rights.
    void BuildOptionsMenu();
    // The menu for the selected participant with its items enabled and checked; null without
    // a target or in player mode.
    HMENU PrepareUserMenu();
    void ShowUserContextMenu(POINT screen);
    void OnOptionsButton();
    // A command of the menus or the options button; false when the id is not one of them.
    bool OnUserCommand(UINT id);
    // A left click on the list: the board and voice columns toggle the rights.
    void OnListClick(POINT client);
    void ConfirmBanish(uint16_t channel, uint16_t userIndex, const std::wstring &name);
    void GiveChief(uint16_t channel, uint16_t userIndex);
    void TogglePresenter(uint16_t channel, uint16_t userIndex);
    // The rights toggles: a channel, or kTargetChannel for the selected participant.
    static constexpr uint16_t kTargetChannel = 0xFFFF;
    void ToggleTalkRight(uint16_t channel);
    void ToggleDrawRight(uint16_t channel);
    void ToggleDesktopShareRight(uint16_t channel);
    void ToggleShareRight(uint16_t channel);
    void ToggleMediaShareRight(uint16_t channel);
    void OpenMessageTo(uint16_t userIndex);
    void OpenRemoteAudioControl(uint16_t channel);
    void OnRoomRightsCommand(UINT id);
    BOOL IsShareRunning() const;
    // The participant of the selected row (the selection mark, also selected); null without.
    S_ROOMUSERINFO *SelectedTarget();
    usermenu::Options MenuOptions() const;
    usermenu::Local MenuLocal() const;
    usermenu::Target MenuTarget(const S_ROOMUSERINFO &user) const;
    void ChangePresiderRow(uint16_t newChief, uint16_t oldChief);
    void CloseRemoteAudioDialog(BOOL always, uint16_t channel);
    // The presenter's row to row 1; 0xFFFF: none.
    void MoveSpeakerRow(uint16_t channel);
    void OnVoiceStateChanged(const uint32_t *state);
    void RelayRemoteAudioSetting(BOOL send, const uint8_t (&record)[13]);
    void RenumberRow(uint16_t oldChannel, uint16_t newChannel);
    // The row's speaking mark from a voice level report.
    void SetSpeakingIcon(uint16_t channel, BYTE level);
    void SetUserRights(uint16_t channel, BOOL talk, BOOL draw, BOOL desktopShare, BOOL share,
                       BOOL mediaShare);
    // Stable sort below the rows that stay (the chief's, and the presenter's when there is one).
    void SortRows(int mode);
    // The sort commands: a new mode sorts, the current one does nothing.
    void ChooseSortMode(int mode);
    void SwapRowChannels(uint16_t a, uint16_t b);
    // "IDMS_USERLIST (count/maximum)" in 1153, or only "(count/maximum)" when that is too wide.
    void UpdateCountTitle();
    void UpdateRoomRightsMenu();
    // The channel of the selected row becomes the session's swap source.
    void StoreSelectedChannel();
    // Selects the next row (after the selected one, wrapping) whose name holds the text,
    // ignoring case; TRUE on a match.
    BOOL FindNext(const std::wstring &text);
    void ToggleFindBox();
    // The voice image key of the participant of the channel ("" without a record).
    std::wstring GetVoiceIconKey(uint16_t channel) const;
    // The channel the session's drag from a video pane is swapped to: the first free channel at
    // or above the video count; -1 when none (the search gives up past channel 499).
    int FindSwapTarget() const;

    BOOL PreTranslateMessage(MSG *msg) override;
    // The participant drag on the list: a press outside the icon columns starts it for a
    // control-right holder, a release drops a video pane's participant on a free channel. TRUE
    // when the message is swallowed.
    BOOL FilterListMouse(const MSG *msg);

    std::vector<Row> rows;
    BOOL poppedOut = FALSE;
    int sortOrder = kByJoinTime;
    uint16_t speakerChannel = 0xFFFF;
    uint16_t remoteAudioChannel = 0xFFFF;          // the channel of the open quick audio dialog
    uint16_t remoteAudioUser = 0xFFFF;             // the user index it serves
    CSettingDlg_Quck *remoteAudioDialog = nullptr; // the open quick audio dialog; it deletes itself
    std::array<classlib::UniqueMenu, 3> userMenus;
    classlib::UniqueMenu optionsMenu;
    HMENU sortMenu = nullptr; // owned by optionsMenu
    HMENU authMenu = nullptr; // owned by optionsMenu
    int authMenuPos = -1;
    BOOL findShown = FALSE;
    std::wstring title; // what 1153 shows
    CImageListCtrl list;
    CRichEditCtrlQX findBox;

    // Stores the pane's expanded state, then destroys the window.
    BOOL DestroyWindow() override;

    // Floating and docking, expanding and collapsing, layout (RoomUserListPane.cpp).
    void SetFloating(BOOL floating, BOOL keepPosition);
    // Button 1007 and the close command of the floating window.
    void ToggleFloating();
    // Button 1387: flips "UserListState".
    void ToggleExpanded();
    void UpdatePopupButtonTip();
    void InitToolTips();
    void OnMaximizeFloating();
    void OnRestoreFloating();
    // The session's "UserListState" (expanded when not 0).
    bool Expanded() const;
    // The only open side pane may not collapse: presses on its expand button are swallowed.
    BOOL FilterExpandButton(const MSG *msg) const;
    floatingpane::CFloatingPane floatPane;

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void ToggleRight(uint16_t channel, int which);
    static void ApplyMenuStates(HMENU menu, const usermenu::MenuStates &states);
    Row *FindRow(uint16_t channel);
    int RowIndex(uint16_t channel) const;
    // Rows 0 and 1 stay in place when a presenter exists, else row 0.
    size_t PinnedRows() const;
    BOOL HasControlRight(uint16_t channel) const;
    BOOL MayStartDrag() const;
    std::wstring TaggedName(const std::wstring &name, const wchar_t *tagKey) const;
    std::wstring ToolTipOf(const Row &row) const;
    // The list control shows the rows in their order, with their tooltips.
    void ShowRows();
    void LoadHeaderPictures();
    // Header, find bar while it shows, and a white body; the children paint themselves.
    void PaintBackground(HDC dc);
    int TitleWidthLimit() const;

    bool OnPaneMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);
    void LayoutPane(int cx, int cy);

    CHBitmapButton floatButton, findNextButton, findCloseButton, expandButton;
    CBLBitmapButton optionsButton;
    // Pictures of the options menu's invite and call items; the menu only points at them.
    std::array<classlib::UniqueBitmap, 2> menuIcons;
    HWND dockHost = nullptr;
    classlib::UniqueFont listFont;
    classlib::UniqueFont titleFont;
    int headerHeight = 21;
    // The find bar's height: the list moves down by it while the find box shows.
    static constexpr int kFindBarHeight = 26;
    // Header left, middle, right, then the find bar's left, middle, right.
    std::array<CBLPictureEx, 6> pictures;
};
