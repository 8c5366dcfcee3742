// One one-to-one message window (template 383, the desktop as parent): the conversation with one
// peer, the invitation into the room and the file transfer with that peer. The session creates
// it with new in a free messenger slot; the window deletes itself when it is destroyed and gives
// its slot back. User-interface thread, but for the file-sending thread (MessengerTransfer.cpp);
// every method is safe while the window does not exist.
#pragma once

#include "MessengerLines.h"
#include "RichEditCtrlQX.h"
#include "shell/BLPictureEx.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/HBitmapButton.h"
#include "classlib/Dialog.h"
#include "classlib/Gdi.h"
#include "classlib/Unique.h"

#include <windows.h>

#include <shellapi.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class CFileSProgressDlg;

// Where a message window's commands go: the session's connection, or in a test another window.
// FileData is called on the file-sending thread.
class MessengerWire {
public:
    virtual ~MessengerWire() = default;
    virtual bool Connected() = 0;
    virtual void Text(WORD own, WORD peer, const std::wstring &text) = 0;
    virtual void FileOffer(WORD own, WORD peer, const std::wstring &name, DWORD size) = 0;
    virtual void FileAnswer(WORD own, WORD peer, BOOL accept) = 0;
    virtual void FileData(WORD own, WORD peer, const BYTE *data, UINT length) = 0;
    virtual void Invite(WORD own, WORD peer, WORD room) = 0;
    virtual void InviteAnswer(WORD own, WORD peer, BOOL accept) = 0;
};

class CMessangeDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 383;
    static constexpr UINT kWindowIcon = 10101;
    static constexpr uint16_t kNoRoom = 0xFFFF;
    static constexpr UINT kFlashTimer = 1243, kSendEndTimer = 1244, kReceiveEndTimer = 1245,
                          kJoinWaitTimer = 1246;
    static constexpr UINT kBlockBytes = 1366;
    // Posted by the sending thread: arm timer wParam in lParam milliseconds.
    static constexpr UINT kArmTimerMessage = WM_APP + 0x1244;
    static constexpr uint32_t kBytesPerSecond = 131072;
    static constexpr size_t kMaxLines = 1000, kTrimLines = 200;
    // Room for a full history of the longest lines: a text of 32,767 characters with its
    // sender's name, stamp and line end.
    static constexpr LPARAM kHistoryTextLimit = static_cast<LPARAM>(kMaxLines + 1) * (32767 + 512);
    static constexpr int kMinHeight = 245;
    // Gives up waiting for the room to be left after this many ticks of timer 1246.
    static constexpr int kJoinWaitTicks = 30;

    // The kinds of line AddMessageLine adds.
    enum LineKind {
        kNotice = 0,
        kPeerAbsent = 1,
        kEndNotice = 2,
        kChat = 5,
        kOfferReceived = 7,
        kOfferAccepted = 8,
        kOfferRefused = 9,
        kOfferSent = 10,
        kOfferTaken = 11,
        kInvitation = 12,
        kInviteAccepted = 13,
        kInviteRefused = 14,
        kTyped = 16,
    };
    enum LinkGroup { kOfferLinks = 0, kCancelLink = 1, kInviteLinks = 2 };

    CMessangeDlg(BOOL openedByUser, classlib::CWnd *parent);
    ~CMessangeDlg() override;

    // Creates the window from its template with the desktop as parent.
    BOOL CreateWindowFromTemplate();
    // Runs the close steps without giving the slot back one by one (the session ends).
    void CloseOnShutdown();
    // Refuses with "IDS_MSG_INVITE_NON_YOUR" when the peer takes part in the room already, else
    // sends the invitation (command 650) and shows "IDS_MSG_INVITE_SEND".
    BOOL InvitePeer(const std::wstring &ownId, const std::wstring &ownName, const std::wstring &peerId,
                    const std::wstring &peerName, uint16_t roomIndex);
    // One block of the file being sent has left the socket (user-interface thread).
    void OnFileSendProgress(int bytes);
    // The server found the peer gone for a block: the transfer ends as cancelled (630 refuse).
    void OnTransferCancelled();
    // Stores the peer's id and name and sets up the title.
    void OpenConversation(const std::wstring &id, const std::wstring &name, uint16_t slot, BOOL openedByUser);
    void SetPeerIndex(uint16_t userIndex) { peerIndex = userIndex; }
    // The invite button follows the in-room flag; the room index is stored (0xFFFF: none).
    void SetRoomIndex(BOOL inRoom, uint16_t roomIndex);
    // An event of the server as a line; an invitation (12) also stores the invited room.
    void ShowIncomingEvent(int kind, const std::wstring &text, const std::wstring &extra,
                           uint16_t roomIndex = kNoRoom);
    // One incoming block (null data: the cancellation entry).
    void WriteReceivedFileData(const void *data, int length);
    // Adds a line of the kind; the text is filled with the values (a value is never read as a
    // format and never holds a link). With bSend the matching command goes to the peer.
    BOOL AddMessageLine(int kind, const std::wstring &name, const std::wstring &text, BOOL bSend,
                        std::initializer_list<std::wstring_view> values = {});
    // A second offer while this window sends, receives or waits is refused (630) with a line;
    // TRUE when it was.
    BOOL RefuseOfferWhileBusy(const std::wstring &name);
    // Offers the file (620) unless the peer's offer waits or the file cannot be opened.
    void OfferFile(const std::wstring &path);
    // The file-send button (control 1041).
    void EnableFileSend(BOOL on);
    // A click on the history's link at the range.
    void OnLinkClicked(const messenger::Range &range);
    // The typed text, as Enter sends it: a typed command or a chat line to the peer.
    void SendTypedText(const std::wstring &text);
    // The save folder the received files go to.
    std::wstring SaveFolder() const;
    // Whether the group's link is shown.
    BOOL IsLinkShown(LinkGroup group) const;
    messenger::Range LinkRange(LinkGroup group, int word) const { return links[group].words[word]; }

    BOOL PreTranslateMessage(MSG *msg) override;

    // Conversation.
    std::wstring peerId, peerName;
    uint16_t peerIndex = 0xFFFF;
    uint16_t slot = 0xFFFF;
    uint16_t room = kNoRoom;
    uint16_t invitedRoom = kNoRoom;
    BOOL openedByUser = FALSE;
    BOOL inRoom = FALSE;
    BOOL deleteOnDestroy = FALSE;    // set by the session, which created the object with new
    std::vector<std::wstring> lines; // the texts of the lines added, in order
    size_t historyLines = 0;         // line breaks in the history
    // Past maxLines lines the first trimLines go.
    size_t maxLines = kMaxLines, trimLines = kTrimLines;
    COLORREF lastPeerColour = 0; // the colour the peer's last text came in
    // Window.
    BOOL active = FALSE, firstActivationPending = TRUE, minimisedByButton = FALSE, minimisedBySystem = FALSE;
    uint16_t flashCount = 0;
    BOOL maximised = FALSE;
    RECT restoreRect{};
    int minWidth = 0;
    BOOL closeRefused = FALSE, keepObject = FALSE, closingAtShutdown = FALSE;
    // Skin (MessengerSkin.cpp): save, send file, invite, minimise, maximise, restore, close.
    std::array<CHBitmapButton, 7> buttons;
    std::array<CBLPictureEx, 3> titlePictures; // left, middle, right
    BOOL titleLoaded = FALSE;
    CBLToolTipCtrl toolTip;
    // Invitation.
    BOOL secondClickArmed = FALSE, acceptFailed = FALSE;
    int joinWaitTicks = 0;
    // File transfer (MessengerTransfer.cpp). Sizes and counters are the low 32 bits.
    uint32_t outgoingSize = 0;
    std::wstring outgoingPath, outgoingName;
    uint32_t incomingSize = 0;
    std::wstring incomingName;
    uint32_t received = 0;
    std::atomic<bool> cancel{false};
    BOOL incomingOfferPending = FALSE;
    uint32_t sent = 0;
    std::atomic<bool> sending{false};
    BOOL receiving = FALSE;
    BOOL waitingForAnswer = FALSE;
    BOOL receiveOk = TRUE;
    uint32_t duplicateCounter = 1;
    BOOL fileSendEnabled = TRUE;
    std::wstring receivePath;      // the file of the running or last receive
    MessengerWire *wire = nullptr; // null: the session's connection
    CFileSProgressDlg *progress = nullptr;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    void PostNcDestroy() override;

private:
    struct Links {
        std::vector<messenger::Range> words; // Yes and No, or Cancel
        bool shown = false;
    };
    MessengerWire &Wire();
    HWND History() const;
    void LayoutControls();
    void PlaceFromSavedPosition();
    void SavePlacement();
    void Flash();
    void OnTimer(UINT id);
    void OnCommand(UINT id);
    void OnActivate(UINT state);
    void OnClose();
    void OnCloseButton();
    bool OnMouse(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    // Skin (MessengerSkin.cpp).
    void SetButtonPictures();
    BOOL LoadTitleImages();
    // The narrowest width: the shown action buttons and the transfer bar's background; FALSE
    // when that picture is missing.
    BOOL MeasureMinimumWidth(bool invitationsHidden);
    void AddToolTips();
    // The title pieces across the top; the height they cover (0 without them).
    int PaintTitle(HDC dc, int width);
    void SetLinkEffect(const messenger::Range &range, bool on);
    void ShowLinks(LinkGroup group, const std::vector<messenger::Range> &ranges);
    void HideLinks(LinkGroup group);
    void ToggleAfterLine(int kind, BOOL bSend, const messenger::FilledLine &line, long start);
    void TrimHistory();
    void FocusInput();
    void OnInvitationYes();
    void AcceptInvitation();
    void OnInvitationNo();
    // Transfer.
    void OnSendFileButton();
    void OnDropFiles(HDROP drop);
    void StartSendThread();
    void SendFileBlocks(std::wstring path);
    void ShowTransferProgress(BOOL sendingSide);
    void DestroyProgress();
    void MakeUniqueFileName(const std::wstring &folder);
    void FinishReceive(BOOL ok);
    void OnTransferEnd(UINT timer);
    BOOL ConfirmCloseWithTransfer();
    void DropTransfer();
    void AnswerOffer(BOOL yes);
    void CancelByLink();

    CRichEditCtrlQX history, input;
    classlib::UniqueFont nameFont; // the peer's name label 1033
    Links links[3];
    std::vector<messenger::Range> lastInviteWords; // the last invitation's Yes and No
    HANDLE sendEvent = nullptr;
    std::thread sender;
    FILE *incomingFile = nullptr;
    int resizeEdge = 0;    // the border being dragged, 0 none
    std::wstring words[3]; // Yes, No, Cancel
};
