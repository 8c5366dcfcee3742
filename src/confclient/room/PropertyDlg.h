// The room property dialog (template 243): the chief changes the running conference's title,
// password, seats, presenter policy, video settings and room-wide rights. Modeless, owned by
// the room control window, which keeps the one pointer to it; the object deletes itself once
// its window is gone and tells the room control window so. User-interface thread.
#pragma once

#include "room/PropertyIds.h"
#include "room/RoomResourceIds.h"
#include "session/wire/ConfRecords.h"
#include "shell/BLBitmapButton.h"
#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/BitmapSlider.h"
#include "shell/HBitmapButton.h"
#include "shell/VLConfDialog.h"

#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CRoomCtrlDlg;
class IConfDlg;

class CPropertyDlg : public CVLConfDialog {
public:
    static constexpr UINT kTemplate = IDD_PROPERTY;
    // The four checks the room-rights notice refreshes and the bits behind them: bits 20 and 21
    // of the head's word at 14, bits 0 and 2 of its word at 22.
    struct OptionCheck {
        UINT control;
        size_t word;
        uint32_t bit;
    };
    static constexpr OptionCheck kOptionChecks[4] = {{IDC_PR_OPTION1, S_CONFINFOEX::kWord14, 1u << 20},
                                                     {IDC_PR_OPTION2, S_CONFINFOEX::kWord14, 1u << 21},
                                                     {IDC_PR_OPTION3, S_CONFINFOEX::kWord22, 1u << 0},
                                                     {IDC_PR_OPTION4, S_CONFINFOEX::kWord22, 1u << 2}};
    static constexpr UINT kDefaultFrameRate = 5;
    static constexpr int kTitleLimit = 127; // the 128-unit field keeps its terminator
    static constexpr int kPasswordLimit = 8;
    static constexpr int kFullHeight = 590;

    // Everything command 420 carries that the dialog can change, in one place so that what the
    // user chose can be compared with what the room has.
    struct RoomSettings {
        int draw = 0, talk = 0, chat = 0, record = 0, print = 0;
        int frameRate = 0, videoQuality = 0, closeWithHost = 0, noticeLog = 0;
        int maxUsers = 0, captureSize = 1, share = 0, mediaShare = 0;
        int presenterPolicy = 0, presenterPosition = 0, eraseAll = 0;
        bool operator==(const RoomSettings &) const = default;
    };
    // The room's current settings as the session keeps them.
    static RoomSettings SessionSettings(const IConfDlg &s, int captureSizeIndex);

    // The text that refuses OK (empty title, a forbidden character, a maximum below the
    // participants), nullopt when the input may be sent. A title past the limit is refused with
    // an empty text. lookUp gives a key's text.
    static std::optional<std::wstring> Refusal(const std::wstring &title, const std::wstring &password,
                                               int maxUsers, int currentMax, int participants,
                                               const std::function<std::wstring(const wchar_t *)> &lookUp);

    // The rights grid: which checks are offered and where each goes; R is the height lost when
    // fewer than seven are offered.
    struct GridCell {
        UINT control;
        int x, y;
    };
    struct Grid {
        std::vector<GridCell> cells;
        int removed = 0;
    };
    static Grid RightsGrid(bool record, bool share, bool mediaShare, int top);

    // conference: the record the dialog shows; roomCtrl: told when the window is gone (may be null).
    CPropertyDlg(const S_CONFINFOEX &conference, CRoomCtrlDlg *roomCtrl, classlib::CWnd *owner);

    BOOL Create();
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    // Its four option checks from the current conference's record in the lobby list (the record
    // it was opened for when the list has none).
    void UpdateConfOptionChecks();
    // The limit on: the slider at the session's frame rate (5 when none is set), or the room's
    // rate kept as chosen without an own camera; off, or in a document room: the slider disabled
    // and 0 chosen.
    void UpdateFrameRateControls(BOOL limitOn);
    // Enabled unless the room is a document room.
    void UpdateVideoSettingButton();
    // What the controls hold now, as command 420 would carry it (capture size as its index).
    RoomSettings ChosenSettings() const;
    // The width a section header gets: its text's width in the default font and the margin.
    int HeaderWidth(size_t header) const;

    S_CONFINFOEX conference;
    CRoomCtrlDlg *roomCtrl;
    uint32_t optionChecks = 0;
    int frameRateChosen = 0;
    int frameRateShownAtLimit = 0;
    int captureSizeIndex = 1;
    int videoRemoved = 0;  // S: 130 without video, 20 without the quality row
    int rightsRemoved = 0; // R
    int dialogHeight = kFullHeight;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    void PostNcDestroy() override;

private:
    void Paint();
    std::wstring ItemText(int id) const;

    std::array<CBLPictureEx, 4> pictures; // title left, middle, right; background
    CHBitmapButton closeButton, okButton, cancelButton;
    std::array<CBLBitmapButton, 11> checks;
    CBitmapSlider slider;
    std::array<CBLStatic, 3> headers;
    CBLStatic caption;
    std::array<CBLStatic, 2> rangeLabels; // the slider's minimum and maximum
    // The measured header texts (general, video, rights): their widths place the headers and
    // the gaps the group frames leave for them.
    std::array<RECT, 3> headerText{RECT{0, 0, 127, 0}, RECT{0, 0, 127, 0}, RECT{0, 0, 127, 0}};
};
