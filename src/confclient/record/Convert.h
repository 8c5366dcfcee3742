// CConvert: the player's conversion of a recording into a WMV or MP4 file. There is no
// transcoder: the player replays the record file while the client's own video recording
// captures the room frame, from the start of the playback to its end or to a second press of
// the Convert button. Owned by the player window; user-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

class CPlayerDlg;

class CConvert {
public:
    explicit CConvert(CPlayerDlg *player);
    virtual ~CConvert() = default;
    CConvert(const CConvert &) = delete;
    CConvert &operator=(const CConvert &) = delete;

    // The Convert button (20040): stops a running conversion, else asks for the recording and
    // the output and starts both.
    void Toggle();
    BOOL IsRunning() const { return running; }
    // TRUE keeps the captured layout still (maximise and restore disabled, a presentation
    // filling its monitor); FALSE gives the buttons back.
    void SetConverting(BOOL on);
    // Ends the video recording when a conversion runs (its result), else 0; not running after.
    uint32_t StopRecording();
    // The end of the playback: the recording ends, the player comes back from the taskbar and
    // the room windows are released.
    void OnPlaybackEnded();

    // The two questions, replaceable for tests: the record file to play (FALSE cancelled), and
    // the video file to write, proposed as `proposed` in `folder` (FALSE cancelled).
    std::function<BOOL(std::wstring &source)> chooseSource;
    std::function<BOOL(const std::wstring &folder, const std::wstring &proposed, std::wstring &output)>
        chooseOutput;

    std::wstring sourcePath;
    std::wstring outputPath;

private:
    BOOL ChooseSourceFile();
    int ChooseOutputFile();
    BOOL AskSource(std::wstring &source);
    BOOL AskOutput(const std::wstring &folder, const std::wstring &proposed, std::wstring &output);
    BOOL AskFile(BOOL save, const std::wstring &filter, const std::wstring &folder,
                 const wchar_t *defaultExtension, const std::wstring &proposed, std::wstring &chosen);
    void Stop();

    BOOL running = FALSE;
    CPlayerDlg *player;
};
