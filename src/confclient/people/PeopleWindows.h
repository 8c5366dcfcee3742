// The participant windows as the session uses them: the participant list, the room chat, the
// one-to-one messenger and the dial pad with its phone book. Each is a modeless dialog from its
// template in the language library, created by the session on room entry (the messenger on a
// message) and destroyed on leave, on the user-interface thread. They keep the state the session
// reads and writes; their drawing and menus belong to the participants subsystem.
#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The participant list (template 133, child of the side column).
class CRoomUserListDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 133;
    explicit CRoomUserListDlg(classlib::CWnd *sideColumn);

    struct Row {
        std::wstring id, name;
        uint16_t channel = 0xFFFF;
        BOOL talk = FALSE, draw = FALSE;
        uint16_t userClass = 0xFFFF;
        uint16_t joinTime = 0;
        BOOL chief = FALSE;
    };

    void AddUserRow(const std::wstring &id, const std::wstring &name, uint16_t channel, int, BOOL talk,
                    BOOL draw, uint16_t userClass, uint16_t joinTime);
    void RemoveUserRow(uint16_t channel);
    // For every row but chiefs and the presenter: the draw (or talk) icon and the record's right.
    void ApplyRightToAll(BOOL draw, BOOL value);
    void BuildUserMenus(int);
    void ChangePresiderRow(uint16_t newChief, uint16_t oldChief);
    void CloseRemoteAudioDialog(BOOL always, uint16_t channel);
    // The presenter's row first; 0xFFFF: none.
    void MoveSpeakerRow(uint16_t channel);
    void OnVoiceStateChanged(const uint32_t *state);
    void RelayRemoteAudioSetting(BOOL send, const uint8_t (&record)[13]);
    void RenumberRow(uint16_t oldChannel, uint16_t newChannel);
    void SetUserRights(uint16_t channel, BOOL talk, BOOL draw, BOOL desktopShare, BOOL share,
                       BOOL mediaShare);
    // order 0: by name, else by join time.
    void SortRows(int order);
    void SwapRowChannels(uint16_t a, uint16_t b);
    // "IDMS_USERLIST" with the present and total counts.
    void UpdateCountTitle();
    void UpdateRoomRightsMenu();

    std::vector<Row> rows;
    BOOL poppedOut = FALSE;
    int sortOrder = 0;
    uint16_t speakerChannel = 0xFFFF;
    uint16_t remoteAudioChannel = 0xFFFF; // the channel of the open quick audio dialog
    std::wstring title;

private:
    Row *FindRow(uint16_t channel);
};

// The room chat (template 132, child of the side column).
class CRoomTxtChatDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 132;
    explicit CRoomTxtChatDlg(classlib::CWnd *sideColumn);

    struct PresenterRequest {
        uint32_t permitStart, permitEnd, denyStart, denyEnd;
        uint16_t userIndex;
        BOOL voided = FALSE;
    };

    void AddPresenterRequest(uint32_t permitStart, uint32_t permitEnd, uint32_t denyStart, uint32_t denyEnd,
                             uint16_t userIndex);
    // Kind 0 writes the text as "[%s%s]\r\n" with the name.
    void AppendChatMessage(int kind, const std::wstring &text, const std::wstring &name, COLORREF colour);
    void CancelPushDisplay();
    void ClearChatText();
    void DisableLinkIfActive(int kind, const std::wstring &text);
    void GetRequestLinkRanges(uint32_t (&ranges)[4], int kind, const std::wstring &text);
    void OnNewChief(const std::wstring &name);
    void OnUserJoined(const std::wstring &name, uint16_t channel);
    void OnUserLeft(const std::wstring &name, uint16_t userIndex);
    void RefreshChatPermission();
    void ShowRemoteChatLine(const std::wstring &text, const std::wstring &name, COLORREF colour);

    std::wstring chatText;
    std::vector<PresenterRequest> presenterRequests;
    BOOL poppedOut = FALSE;
    BOOL pushPending = FALSE;
    BOOL canType = FALSE;
};

// One one-to-one message window (template 383, the desktop as parent).
class CMessangeDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 383;
    CMessangeDlg(classlib::CWnd *parent, int kind);

    void CloseOnShutdown();
    // Refuses with "IDS_MSG_INVITE_NON_YOUR" when the peer takes part in the room already.
    BOOL InvitePeer(const std::wstring &ownId, const std::wstring &ownName, const std::wstring &peerId,
                    const std::wstring &peerName, uint16_t roomIndex);
    void OnFileSendProgress(int bytes);
    void OnTransferCancelled();
    void OpenConversation(const std::wstring &id, const std::wstring &name, uint16_t slot, int kind);
    void SetPeerIndex(uint16_t userIndex) { peerIndex = userIndex; }
    void SetRoomIndex(BOOL inRoom, uint16_t roomIndex);
    void ShowIncomingEvent(int kind, const std::wstring &text, const std::wstring &extra, uint32_t value);
    // With the cancel flag set ends the transfer as cancelled; otherwise counts the data.
    void WriteReceivedFileData(const void *data, int length);

    int kind;
    uint32_t fileOffer = 0;
    std::wstring offeredFileName;
    uint32_t offerPending = 0;
    uint32_t shuttingDown = 0;
    BOOL transferCancel = FALSE;
    BOOL sendEnabled = FALSE;
    std::wstring peerId, peerName;
    uint16_t peerIndex = 0xFFFF;
    uint16_t slot = 0xFFFF;
    uint16_t room = 0xFFFF;
    long long sentBytes = 0;
    long long receivedBytes = 0;
    std::vector<std::wstring> lines;
};

// The dial pad for phone and terminal calls, with its phone book.
class CCallToHTerminal : public classlib::CDialog {
public:
    explicit CCallToHTerminal(classlib::CWnd *parent) : CDialog(0, parent) {}

    struct PhoneBookRow {
        std::wstring name, number, type;
    };
    void AddPhoneBookEntry(const std::wstring &name, const std::wstring &number, const std::wstring &type);
    void ResetCallState();
    // Shows the number without '-' and dials it, as a terminal call when kind is not "1".
    void SetNumberAndDial(const std::wstring &kind, const std::wstring &number);

    std::vector<PhoneBookRow> phoneBook;
    BOOL calling = FALSE;
    BOOL terminalCall = FALSE;
    std::wstring number;
};
