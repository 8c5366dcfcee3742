// The media-share tool bar along the bottom of the media-share pane (template 11340): Open, Play,
// Pause and Stop, the mute button, the seek and volume sliders, the file's title and time. It
// plays nothing itself: it sends media commands (WM_MEDIASHARE_CMD) to the pane's sender window
// and shows the results the sender and the session send back with the same message. A child of
// the pane, which owns the object; user-interface thread.
#pragma once

#include "room/RoomResourceIds.h"
#include "session/wire/ConfRecords.h"
#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/BitmapCheckButton.h"
#include "shell/BitmapSlider.h"
#include "shell/HBitmapButton.h"
#include "shell/VLConfDialog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CRoomMediaShareViewDlg;
class CSVideoDlg;
class CRVideoDlg;

// The one-pixel frame of the media-share windows round the client area, without a fill.
void DrawMediaShareFrame(HWND window, HDC dc);

class CMediaShareToolDlg : public CVLConfDialog {
public:
    static constexpr UINT kTemplate = IDD_MEDIASHARETOOL;
    static constexpr UINT kMediaShareCmd = 0xFD6;
    static constexpr UINT kOneStep = 65535;
    static constexpr int kVolumeStep = 10;
    static constexpr size_t kBitrateCount = 10;

    explicit CMediaShareToolDlg(CRoomMediaShareViewDlg *owner);
    ~CMediaShareToolDlg() override;

    BOOL Create();
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    // The volume one step from the current one: +10 up, -10 down, kept to 0..100.
    static int StepVolume(int current, BOOL up);
    // "%H:%M:%S" of a count of seconds, as a time of day from 0.
    static std::wstring FormatTime(uint32_t seconds);

    // 65535 steps from the volume slider; code 6 is sent to the sender. The volume sent.
    int SetVolume(UINT volume, BOOL up);
    // Index 10 or more changes nothing.
    void SelectBitrate(uint16_t index);
    // An empty path asks the user for the file first.
    void OpenMediaFile(const std::wstring &path);
    // A file dropped on the pane: opened when its extension is in the room's lists (audio for
    // policy 1 to 3, video as well for 3); otherwise the user is told.
    void OpenDroppedFile(const std::wstring &path);
    static bool ExtensionAllowed(const std::wstring &path, uint32_t policy);
    void OnViewModeChanged(int mode);
    void UpdateControls();
    void UpdateTimeDisplay();
    // The results of the sender and the session (codes 0, 2, 3, 8, 9, 10); 1.
    LRESULT OnMediaResult(WPARAM code, LPARAM lParam);

    void OnPlay();
    void OnPause();
    void OnStop();
    void OnMute();
    LRESULT OnSliderMoved(WPARAM controlId);

    CRoomMediaShareViewDlg *owner;
    CSVideoDlg *sender = nullptr;
    CRVideoDlg *receiver = nullptr;
    CBLPictureEx picLeft, picMiddle, picRight;
    std::wstring strTitle, strTime;
    BOOL sendFollowsView = FALSE;
    BOOL started = FALSE;
    BOOL ended = FALSE;
    BOOL muted = FALSE;
    BOOL inputEnabled = TRUE;
    DWORD timeBase = 0;
    S_MEDIASHAREINFO info;
    uint16_t bitrateIndex = 0;
    std::array<uint16_t, kBitrateCount> bitrates{};
    std::wstring mediaFolder; // the folder of the last media file opened
    // Seams: the clock, and the open dialog (a path, empty when cancelled).
    std::function<DWORD()> tick = [] { return ::GetTickCount(); };
    std::function<std::wstring(const std::wstring &filter, const std::wstring &folder)> chooseFile;

    std::array<CHBitmapButton, 4> buttons; // Open, Play, Pause, Stop
    CBitmapCheckButton muteButton;
    CBitmapSlider seekSlider, volumeSlider;
    CBLStatic titleText, timeText;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void Layout(int cx);
    void EraseBackground(HDC dc);
    void SetMuteImages(BOOL mutedNow);
    // Sends (or posts) a media command to a sender window; 0 without one.
    LRESULT ToSender(WPARAM code, LPARAM lParam, bool post);
    std::wstring ChooseFileDialog(const std::wstring &filter, const std::wstring &folder);
};
