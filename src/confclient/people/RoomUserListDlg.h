// The participant list of the room: one row per participant with his rights, the chief and
// presenter marks and the count in the title. Created by the session on room entry and destroyed
// on leave; user-interface thread. Every method is safe while the window does not exist.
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
        BYTE speakingLevel = 0; // the last voice level reported for the participant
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
    // The row's speaking state from a voice level report.
    void SetSpeakingIcon(uint16_t channel, BYTE level);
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

protected:
    BOOL OnInitDialog() override;

private:
    Row *FindRow(uint16_t channel);
    // The list control shows the rows in their order.
    void ShowRows();
};
