// One one-to-one message window (template 383, the desktop as parent): the conversation with one
// peer, the invitation into the room and the file transfer with that peer. The session creates
// it with new in a free messenger slot; the window deletes itself when it is destroyed and gives
// its slot back. User-interface thread; every method is safe while the window does not exist.
#pragma once

#include "classlib/Dialog.h"
#include "classlib/Unique.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CMessangeDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 383;
    static constexpr uint16_t kNoRoom = 0xFFFF;
    CMessangeDlg(classlib::CWnd *parent, int kind);

    // Creates the window from its template with the desktop as parent.
    BOOL CreateWindowFromTemplate();
    // Sets the closing flag and closes the window; the placement goes to "MessageWindow_Pos".
    void CloseOnShutdown();
    // Refuses with "IDS_MSG_INVITE_NON_YOUR" when the peer takes part in the room already, else
    // sends the invitation (command 650) and shows "IDS_MSG_INVITE_SEND".
    BOOL InvitePeer(const std::wstring &ownId, const std::wstring &ownName, const std::wstring &peerId,
                    const std::wstring &peerName, uint16_t roomIndex);
    // Adds the bytes to the file being sent and updates the progress.
    void OnFileSendProgress(int bytes);
    // Shows "IDS_MSG_FILETRANS_CANCEL_ORDER" as a message line.
    void OnTransferCancelled();
    // Stores the peer's id and name and sets up the title.
    void OpenConversation(const std::wstring &id, const std::wstring &name, uint16_t slot, int kind);
    void SetPeerIndex(uint16_t userIndex) { peerIndex = userIndex; }
    // Enables the send control by the in-room flag and stores the room index (0xFFFF: none).
    void SetRoomIndex(BOOL inRoom, uint16_t roomIndex);
    // Adds the line of an event; kind 12 also remembers the peer's user index (value).
    void ShowIncomingEvent(int kind, const std::wstring &text, const std::wstring &extra, uint32_t value);
    // With the cancel flag set ends the running transfer as cancelled and clears the flag;
    // otherwise appends the data to the incoming file and completes it on a short write or when
    // the announced size is reached.
    void WriteReceivedFileData(const void *data, int length);
    // Opens the incoming file for the peer's file name in the folder and takes its announced size;
    // the transfer runs while the file is open. The name is cut to a bare file name and takes the
    // first free name there (an existing file is never replaced); a device name is refused.
    BOOL BeginReceive(const std::wstring &folder, const std::wstring &name, long long size);
    // The file-send button (control 1041).
    void EnableFileSend(BOOL on);
    // The progress of the transfer in percent, 0 without one.
    int ProgressPercent() const;

    int kind;
    uint32_t fileOffer = 0;       // the offer value given with kind 7
    std::wstring offeredFileName; // the offered file given with kind 7
    uint32_t offerPending = 0;    // set for kind 7
    uint32_t shuttingDown = 0;    // set before closing on teardown
    BOOL transferCancel = FALSE;  // the transfer is to end as cancelled
    BOOL sendEnabled = FALSE;     // the send control's state
    BOOL fileSendEnabled = TRUE;  // the file-send button's state
    BOOL deleteOnDestroy = FALSE; // set by the session, which created the object with new
    std::wstring peerId, peerName;
    uint16_t peerIndex = 0xFFFF;
    uint16_t slot = 0xFFFF;
    uint16_t room = kNoRoom;
    long long sendSize = 0, sentBytes = 0;
    long long receiveSize = 0, receivedBytes = 0;
    std::wstring receivePath; // the file the last receive was stored in
    std::vector<std::wstring> lines;
    COLORREF lastPeerColour = 0; // the colour the peer's last text came in

    // Enter anywhere in the window sends the input box's text; Esc and Cancel are swallowed.
    BOOL PreTranslateMessage(MSG *msg) override;
    // Sends the typed text to the peer (command 610, the own chat colour in front) and shows it;
    // "/state" is answered locally. Empty text does nothing.
    void SendTypedText(const std::wstring &text);

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    void AddLine(const std::wstring &line);
    void UpdateProgress(long long done, long long total);
    void EndReceive();
    void SavePlacement();
    // The saved position ("MessageWindow_Pos") applied, or the window centred on a shown room frame.
    void PlaceFromSavedPosition();

    classlib::UniqueHandle receiveFile;
};
