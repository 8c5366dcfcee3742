// The player of recorded conferences (template 388, child of the room frame): opens a record
// file through the connection object, shows its length and play time, pauses, stops, changes
// the speed and seeks (arrow keys: 10 s back or on). User-interface thread; every method is
// safe while the window does not exist. The play time arrives posted from the playback timer's
// thread (WM_PLAY_TIME to the main dialog, which calls UpdatePlayTime).
#pragma once

#include "classlib/Gdi.h"
#include "shell/BLBitmapButton.h"
#include "shell/BLPictureEx.h"
#include "shell/HBitmapButton.h"
#include "shell/SliderDlg.h"
#include "shell/VLConfDialog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CConvert;

class CPlayerDlg : public CVLConfDialog, public ISliderPlayer {
public:
    static constexpr UINT kTemplate = 388;
    static constexpr UINT kBackImage = 10451;
    static constexpr UINT kFirstDigit = 10389; // digits 0 to 9
    static constexpr UINT kSliderBack = 10452;
    static constexpr int kSliderRange = 100;
    explicit CPlayerDlg(classlib::CWnd *roomFrame);
    ~CPlayerDlg() override;

    // The skin's "back_player.gif", else the library's picture; the window takes its size.
    // FALSE when neither loads.
    BOOL LoadBackground();
    // The Open button: a file-open dialog over recordings, starting in the last record folder
    // or the save folder; the chosen file is opened as OpenFile does.
    void OnOpenButton();
    // The text of the painted position, "H:MM:SS" (hours as one digit, as painted).
    std::wstring PositionText() const;
    // The position bar's thumb, in percent of the recording (-1 without the bar).
    int SliderPercent() const { return sliderPercent; }
    CSliderDlg *Slider() const { return slider.get(); }

    // ISliderPlayer
    BOOL IsPlaybackRunning() const override;
    int GetTotalSeconds() const override { return static_cast<int>(totalSeconds); }
    void SeekTo(int seconds) override { SeekTo(static_cast<UINT>(seconds < 0 ? 0 : seconds)); }
    // Opens a conference record file and plays it; a refusal is shown with its text.
    void OpenFile(const std::wstring &path);
    // Backward: position - 10 s, or 0 below 11 s; forward: position + 10 s, at most total - 1.
    void SeekStep(BOOL backward);
    // Nothing while a seek runs; while paused only the remembered position and the shown time
    // change; otherwise the playback moves.
    void SeekTo(UINT seconds);
    // Play and pause buttons and the state indicators: (TRUE, 0) playing, (FALSE, 1) paused,
    // (FALSE, 2) stopped.
    void SetPlayState(BOOL playing, int state);
    // The shown position becomes milliseconds / 1000 when a time field changed.
    void UpdatePlayTime(DWORD milliseconds);
    // The recording's length, shown as hours, minutes and seconds.
    void SetTotalLength(uint32_t seconds);
    // The program of another product of the family that plays its recordings: "<name>.exe" in
    // the folder registered for it ("ProgramFolder" under its key), when it exists; else empty.
    static std::wstring OtherProductProgram(const std::wstring &productName);
    // Windows 6 or later with a screen of fewer than 32 bits per pixel.
    static BOOL RefusesScreenDepth();
    // The text of a refused open (4036, 4037, 4055 or another result).
    std::wstring OpenErrorText(uint32_t result, const std::wstring &productName) const;

    uint32_t totalSeconds = 0;
    uint32_t shownSeconds = 0;
    uint32_t rememberedSeconds = 0;
    BOOL playing = FALSE;
    BOOL paused = FALSE;
    BOOL seeking = FALSE;
    int playState = 0;
    int speedExponent = 0;
    std::wstring filePath;
    std::wstring title;
    // The folder of the last file opened; the Open button starts there.
    std::wstring recordFolder;
    std::array<uint16_t, 3> shownTime{}; // hours, minutes, seconds
    // The conversion of a recording to a video file, behind the Convert button.
    std::unique_ptr<CConvert> convert;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG *msg) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void OnCommand(UINT id);
    void OnPaint();
    void PaintDigits(HDC dc) const;
    void SetLook();
    // Leaves the presentation mode and docks a floating video view before a file plays or
    // after a stop.
    static void LeaveSpecialViews(BOOL dockVideo);
    // The speed button of the current speed ignores the mouse, so it cannot be unchecked.
    BOOL SwallowsSpeedClick(const MSG *msg) const;

    // The bitmap buttons: the template's buttons drawn with the player's pictures.
    void SetButtonBitmaps();

    CBLPictureEx background;
    std::array<CHBitmapButton, 5> pushButtons; // open, play, pause, stop, convert
    std::array<CBLBitmapButton, 3> speedButtons;
    std::array<classlib::UniqueBitmap, 10> digits;
    std::unique_ptr<CSliderDlg> slider;
    int sliderPercent = -1;
    classlib::UniqueIcon icon;
    classlib::UniqueFont lengthFont;
    classlib::UniqueFont titleFont;

    void SetText(int id, const std::wstring &text);
    void Show(int id, bool show);
};
