// The room chat (template 132, docked in the side pane host): coloured lines of the
// participants' texts and the room's notices in the output 1017, the one-line input 1019 whose
// Enter sends the text to the room (command 460), the chief's chat on/off switch, the own chat
// colour and saving the output. Created by the session on room entry and destroyed on leave;
// user-interface thread. What was appended is also kept in chatText (the output's lines as
// appended, trimmed with it), so every method is safe while the window does not exist.
#pragma once

#include "RichEditCtrlQX.h"

#include "room/FloatingPane.h"
#include "shell/BLPictureEx.h"
#include "shell/HBitmapButton.h"
#include "shell/VLConfDialog.h"

#include "classlib/Gdi.h"

#include <windows.h>

#include <richedit.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The kind of a chat line (first argument of AppendChatMessage).
enum ChatLineKind : int {
    kChatNotice = 0,
    kChatError = 1,
    kChatText = 2,
    kChatCommand = 3,
    kChatPushedFile = 4,
    kChatPlain = 5,
    kChatPresenterRequest = 6,
    kChatJoinLeave = 7,
};

class CRoomTxtChatDlg : public CVLConfDialog {
public:
    static constexpr UINT kTemplate = 132;
    static constexpr UINT kCmdSave = 32816;
    static constexpr UINT kCmdChooseColour = 32817;
    // More lines than this drop the oldest kTrimLines.
    static constexpr int kMaxLines = 1000;
    static constexpr int kTrimLines = 200;
    // Room for a full output of the longest lines: a received text of 32,767 characters with its
    // sender's name, stamp and line end.
    static constexpr LPARAM kOutputTextLimit = static_cast<LPARAM>(kMaxLines + 1) * (32767 + 512);
    // Input line states.
    static constexpr int kTyping = 0;
    static constexpr int kMayType = 1;
    static constexpr int kMayNotType = 2;

    explicit CRoomTxtChatDlg(classlib::CWnd *sideColumn);
    ~CRoomTxtChatDlg() override;

    struct PresenterRequest {
        uint32_t permitStart, permitEnd, denyStart, denyEnd;
        uint16_t userIndex;
        BOOL voided = FALSE;
    };

    void AddPresenterRequest(uint32_t permitStart, uint32_t permitEnd, uint32_t denyStart, uint32_t denyEnd,
                             uint16_t userIndex);
    // Appends one line of the kind (see ChatLineKind); a kind 2 line with an empty name is the
    // local user's own. Texts are inserted as they stand, never used as a format.
    void AppendChatMessage(int kind, const std::wstring &text, const std::wstring &name, COLORREF colour);
    // A push notice (kind 4) that names no received file: it takes no slot and makes no link.
    void AppendPushNotice(const std::wstring &text);
    // Closes the open push line: its cancelled caption stays at the end of the previous line.
    void CancelPushDisplay();
    void ClearChatText();
    // ============================================ links and presenter requests (RoomTxtChatLinks.cpp)
    static constexpr UINT WM_PRESENTER_PERMIT = 0x2833;
    static constexpr UINT WM_PRESENTER_DENY = 0x2834;
    // When the last occurrence of the text is a link, it stops being one.
    void DisableLinkIfActive(int kind, const std::wstring &text);
    // Kind 5: the last permit and deny texts become links; their ranges (permit start and end,
    // deny start and end) are answered.
    void GetRequestLinkRanges(uint32_t (&ranges)[4], int kind, const std::wstring &text);
    // A click on a link (EN_LINK): the permit and deny links post their messages to the pane.
    bool OnLinkNotify(LPARAM lParam, LRESULT &result);
    // The request whose permit or deny link starts at the position: the requester becomes the
    // presenter (553), or is refused (550 with flag 1). A position of no request does nothing.
    void PermitPresenterRequest(uint32_t position);
    void DenyPresenterRequest(uint32_t position);
    void DisarmPresenterRequest(uint32_t permitStart, uint32_t permitEnd, uint32_t denyStart,
                                uint32_t denyEnd, uint16_t user);
    // Withdraws every pending request (the chief changed).
    void RedrawPresenterRequests();
    CHARRANGE FindLastOccurrence(const std::wstring &text) const;
    BOOL IsLinkAt(const CHARRANGE &range) const;
    void SetLink(const CHARRANGE &range, BOOL on);
    PresenterRequest *FindRequestAt(uint32_t position);
    // ======================================================================= end of links

    // ======================== push progress line and received files (RoomTxtChatPush.cpp)
    static constexpr uint32_t kNoProgressLine = 0xFFFF;
    static constexpr int kReceivedSlots = 100;
    // Longer paths do not fit a slot: they are shown but get no link.
    static constexpr size_t kMaxLinkedPath = 259;
    // Draws or updates the running push's line: a spacer, the bar with the percentage and the
    // caption as pictures, and for the sender a cancel link written once. 100 closes the line.
    void ShowPushProgress(int percent, const std::wstring &caption);
    // After a received file's line: its path becomes a link kept in the room's next slot; the
    // link of the path that slot held before the wrap goes.
    void LinkReceivedFile(const std::wstring &path, int slot, BOOL wrapped);
    // The path of a slot below `used` equal to the text (letter case ignored); empty when none.
    std::wstring FindReceivedPath(const std::wstring &text, int used) const;
    // A click on the cancel link: the room's push is cancelled once and the line closed.
    void OnCancelLinkClicked();
    // A click on a received file's link; TRUE when a file was shown.
    BOOL OnReceivedFileClicked(const std::wstring &text);
    static bool SameTextNoCase(const std::wstring &a, const std::wstring &b);
    // The bar picture: a black frame, the done share filled from the left, the percentage (or
    // the end text at 100) centred.
    classlib::UniqueBitmap MakePushBarBitmap(int percent, int width, int height) const;
    // Shows the received file: by default Explorer opens its folder with the file selected, so a
    // pushed program is never started by a click. Tests replace it.
    std::function<void(const std::wstring &path)> showReceivedFile;
    uint32_t progressPos = kNoProgressLine; // the caption's position while a line is open
    BOOL cancelLinkShown = FALSE;
    std::vector<std::wstring> receivedPaths = std::vector<std::wstring>(kReceivedSlots);
    // ============================================================== end of push line
    void OnNewChief(const std::wstring &name);
    void OnUserJoined(const std::wstring &name, uint16_t channel);
    void OnUserLeft(const std::wstring &name, uint16_t userIndex);
    // Whether the local user may type: the input's state from the rights.
    void RefreshChatPermission();
    void ShowRemoteChatLine(const std::wstring &text, const std::wstring &name, COLORREF colour);
    // An own line: a slash command stays local, any other text is shown and sent as 460.
    void SendChatText(const std::wstring &text);
    // TRUE when the local user may run the text as a slash command.
    static BOOL IsChatCommand(const std::wstring &text);
    void SetInputState(int state);
    // The chief's switch: sends the room's options with chat on inverted.
    void ToggleChatEnabled();
    void SetChatOnOffButton(BOOL on);
    void OnSaveChat();
    void OnChooseColor(HWND parent);
    // Deletes the oldest lines past the limit; the number of characters removed (0 when none).
    // Stored link ranges are moved back by that much.
    int TrimOldLines();
    // The input field, null while the window does not exist.
    HWND InputField() const;
    HWND OutputField() const;

    BOOL PreTranslateMessage(MSG *msg) override;

    std::wstring chatText;
    std::vector<PresenterRequest> presenterRequests;
    BOOL poppedOut = FALSE;
    BOOL pushPending = FALSE;
    BOOL canType = FALSE;
    BOOL timestamps = FALSE;
    BOOL firstLine = TRUE;
    int inputState = kTyping;
    CRichEditCtrlQX input;
    CRichEditCtrlQX output;

    // Stores the pane's expanded state, then destroys the window.
    BOOL DestroyWindow() override;

    // Floating and docking, collapsing, layout and background (RoomTxtChatPane.cpp).
    // Floats the pane as a bordered popup at its kept rectangle, or docks it into the side pane
    // host; the room is laid out again when the state changed.
    void SetFloating(BOOL floating, BOOL keepPosition);
    // Button 1007 and the close command of a floating pane.
    void OnFloatButton();
    // Button 1386: expands or collapses the pane.
    void OnPopupButton();
    void UpdatePopupButtonTip();
    void InitToolTips();
    // The session's expanded flag of the chat pane ("ChatWndState").
    bool Expanded() const;
    floatingpane::CFloatingPane floatPane;

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    // The line as the output shows it and its colour; FALSE when nothing is inserted.
    BOOL BuildLine(int kind, const std::wstring &text, const std::wstring &name, COLORREF colour,
                   std::wstring &line, COLORREF &lineColour) const;
    BOOL PassesGate(int kind, const std::wstring &text) const;
    std::wstring TimeStamp() const;
    void InsertLine(const std::wstring &line, COLORREF colour);
    // Adds the line to the kept text and the output, trims and scrolls to the end.
    void InsertAppended(std::wstring line, COLORREF colour);
    void OnInputFocus(BOOL gained);
    std::wstring InputText() const;
    void ShowInputPlaceholder(const std::wstring &text);

    bool OnPaneMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);
    void LayoutPane(int cx, int cy);
    void PaintBackground(HDC dc);
    // The push line's pictures, inserted at the output's selection.
    void DrawPushProgressBitmap(int percent, BOOL blank, int width, int height);
    void DrawPushCaption(int percent, const std::wstring &caption, int width, int height);
    void InsertPicture(HBITMAP bitmap);
    void SelectOutput(LONG from, LONG to);

    CHBitmapButton colourButton, saveButton, floatButton, chatOnOffButton, popupButton;
    CBLPictureEx header[3];
    int headerTop = 18;
    HWND dockHost = nullptr;
    CImageDataObject *picture = nullptr; // one reference, released with the pane
    classlib::UniqueFont font;
};
