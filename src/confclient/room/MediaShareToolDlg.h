// The media-share tool bar: play, pause, stop and open buttons, the position and volume
// sliders, the shared media's title and its time. A child of the media-share view, which owns
// the object and creates its window. It drives the media player window of the own sender,
// when there is one, by message 4054. User-interface thread.
#pragma once

#include "room/RoomResourceIds.h"

#include "classlib/Dialog.h"

#include <cstdint>
#include <string>

class CMediaShareToolDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = IDD_MEDIASHARETOOL;
    static constexpr UINT kPlayerMessage = 4054;
    static constexpr UINT kOneStep = 65535;
    static constexpr int kVolumeStep = 10;
    explicit CMediaShareToolDlg(classlib::CWnd *parent);

    BOOL Create();
    BOOL OnInitDialog() override;

    // 65535 means one step from the current volume: +10 (up) or -10, kept to 0..100. Sent
    // synchronously to the media player window (message 4054, wParam 6, lParam player id << 16 |
    // volume) and its answer returned; without a player window the volume is returned unsent.
    // The new volume is not stored here.
    int SetVolume(UINT volume, BOOL up);
    // Play, pause, stop, open and the sliders from the session's media-share state.
    void UpdateControls();
    // The title and "position / duration", each "%H:%M:%S".
    void UpdateTimeDisplay();

    HWND mediaPlayer = nullptr;
    uint16_t mediaPlayerId = 0;
    UINT volume = 50;
    BOOL muted = FALSE;
    BOOL otherSharer = FALSE; // another user shares: the receiver view is hidden
    uint32_t positionSeconds = 0;
    uint32_t durationSeconds = 0;
    std::wstring mediaTitle;
    std::wstring timeText;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
};
