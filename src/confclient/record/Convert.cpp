/*
 * Turns a conference recording into a video by playing it while the session records the screen.
 * Toggle asks for source and output, prepares the windows, starts the recording and then the
 * playback; the running flag is set only once both have been started. A conversion finishes
 * through OnPlaybackEnded or through a second Toggle, and both go through StopRecording, which
 * clears the flag so that the recording is stopped once. The session comes from the global
 * g_pConfDlg, which is checked for null before use.
 */
#include "record/Convert.h"

#include "board/FileDialogs.h"
#include "classlib/Format.h"
#include "media/PlayerDlg.h"
#include "net/VLInterface.h"
#include "record/mp4wire/VideoRecording.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomResourceIds.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include <commdlg.h>

#include <ctime>
#include <vector>

namespace vr = wire::videorec;

namespace {
// Copies unit by unit, which loses nothing because wchar_t is 16 bits wide on Windows; surrogate
// pairs pass through as they are. W does the reverse.
std::u16string U16(const std::wstring &s) {
    return std::u16string(s.begin(), s.end());
}
std::wstring W(const std::u16string &s) {
    return std::wstring(s.begin(), s.end());
}
// A folder of that name counts as existing too, and a path whose attributes cannot be read for
// another reason counts as free.
bool Exists(const std::wstring &path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
// A dialog filter of "a|b|..||" pairs, with the bars made the nulls the dialog wants.
std::vector<wchar_t> Filter(const std::wstring &text) {
    std::vector<wchar_t> f(text.begin(), text.end());
    for (wchar_t &c : f)
        if (c == L'|')
            c = L'\0';
    // The dialog finds the end of the list by two nulls in a row, so this one is added to those
    // made from the bars: "A|*.a||" becomes A, null, *.a and three nulls.
    f.push_back(L'\0');
    return f;
}
} // namespace

CConvert::CConvert(CPlayerDlg *player) : player(player) {}

void CConvert::Toggle() {
    if (running) {
        Stop();
        return;
    }
    IConfDlg *s = g_pConfDlg;
    if (!s || !s->conn || !player)
        return;
    // The source is asked for first because its folder becomes the player's record folder, where
    // the output is then proposed.
    if (!ChooseSourceFile())
        return;
    const int mode = ChooseOutputFile();
    if (mode == 0)
        return;
    if (player->m_hWnd)
        ::ShowWindow(player->m_hWnd, SW_MINIMIZE);
    // Done before the recording starts, so that a presentation already fills its monitor and the
    // size buttons are locked when capturing begins.
    SetConverting(TRUE);
    // The recorder takes the player's speed, so the file plays at conference time.
    if (!s->conn->StartRecord(outputPath.c_str(), mode)) {
        AddLog(LOG_ERROR, L"[CConvert] the %s recording of %s did not start: nothing is played",
               mode == 1 ? L"WMV" : L"MP4", outputPath.c_str());
        // Takes back the preparations in full, since running is still FALSE and OnPlaybackEnded
        // would therefore do nothing.
        SetConverting(FALSE);
        if (player->m_hWnd)
            ::ShowWindow(player->m_hWnd, SW_RESTORE);
        s->ShowMessageModeless(1, s->LoadText(L"IDS_RECORD_END_FA"), 1, player->m_hWnd, 3, 0xFFFF);
        return;
    }
    AddLog(LOG_INFO, L"[CConvert] %s to %s", sourcePath.c_str(), outputPath.c_str());
    // Played only after the recording has started, so that the opening of the conference is
    // captured too.
    player->OpenFile(sourcePath);
    running = TRUE;
}

BOOL CConvert::ChooseSourceFile() {
    IConfDlg *s = g_pConfDlg;
    std::wstring chosen;
    // A replacement question, when set, is used instead of the dialog. An empty path counts as
    // cancelled even if the answer was TRUE.
    if (!(chooseSource ? chooseSource(chosen) : AskSource(chosen)) || chosen.empty())
        return FALSE;
    sourcePath = chosen;
    const size_t slash = chosen.find_last_of(L'\\');
    // For C:\rec\a.vl the folder kept is C:\rec, without the closing backslash. A name without any
    // backslash leaves the folder as it was.
    if (s && slash != std::wstring::npos && chosen.substr(0, slash) != player->recordFolder)
        player->recordFolder = chosen.substr(0, slash);
    return TRUE;
}

// Returns the recording mode for StartRecord, 1 for WMV and another nonzero value for MP4, or 0
// when the user cancelled or the type is not known.
int CConvert::ChooseOutputFile() {
    IConfDlg *s = g_pConfDlg;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    const bool known = localtime_s(&local, &now) == 0;
    std::wstring folder = player->recordFolder;
    if (folder.empty() && s)
        folder = s->savePath;
    // If the local time cannot be had, year, month and day are passed as 0 rather than stopping
    // the conversion.
    const std::u16string base = vr::DateBaseName(known ? local.tm_year + 1900 : 0,
                                                 known ? local.tm_mon + 1 : 0, known ? local.tm_mday : 0);
    // Free as a WMV and as an MP4, whichever type the user picks.
    const std::u16string proposed =
        vr::FreeBaseName(base, [&](const std::u16string &name) { return Exists(folder + L"\\" + W(name)); });
    std::wstring chosen;
    if (!(chooseOutput ? chooseOutput(folder, W(proposed), chosen)
                       : AskOutput(folder, W(proposed), chosen)) ||
        chosen.empty())
        return 0;
    outputPath = chosen;
    // The extension of the chosen path decides the mode, not the filter line picked in the dialog.
    const int mode = vr::ModeOfExtension(vr::ExtensionOf(U16(chosen)));
    if (mode == 0)
        AddLog(LOG_ERROR, L"[CConvert] %s is neither a WMV nor an MP4 file: nothing is converted",
               chosen.c_str());
    return mode;
}

BOOL CConvert::AskSource(std::wstring &source) {
    IConfDlg *s = g_pConfDlg;
    const std::wstring app = s ? s->appName : std::wstring();
    // Only the last decimal digit of the edition code counts: 20 gives vl, 21 gives zt. Without a
    // session it is vl.
    const wchar_t *ext = s && s->editionCode % 10 != 0 ? L"zt" : L"vl";
    std::wstring folder = player->recordFolder;
    if (folder.empty() && s)
        folder = s->savePath;
    return AskFile(FALSE, classlib::Format(L"%s Player file (*.%s)|*.%s;||", app.c_str(), ext, ext), folder,
                   L"vl", std::wstring(), source);
}

BOOL CConvert::AskOutput(const std::wstring &folder, const std::wstring &proposed, std::wstring &output) {
    // The recording's save dialog: its panel's quality and position lists (always enabled, as
    // both types are videos) set the session's recording options when the dialog goes.
    IConfDlg *s = g_pConfDlg;
    const std::wstring filter =
        filedialogs::FilterWithNuls(L"WMV Record file (*.wmv)|*.wmv; |MP4 Record file (*.mp4)|*.mp4; ||");
    CFileSaveDialog dialog(s ? s->MainWindow() : nullptr, proposed, L"wmv", filter, TRUE);
    dialog.initialFolder = folder;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    output = dialog.GetPathName();
    return TRUE;
}

BOOL CConvert::AskFile(BOOL save, const std::wstring &filterText, const std::wstring &folder,
                       const wchar_t *defaultExtension, const std::wstring &proposed, std::wstring &chosen) {
    IConfDlg *s = g_pConfDlg;
    const std::vector<wchar_t> filter = Filter(filterText);
    std::vector<wchar_t> file(32768, L'\0');
    // The buffer starts as all nulls and at most size minus one characters are copied, so the name
    // is terminated even when it is cut.
    proposed.copy(file.data(), std::min<size_t>(proposed.size(), file.size() - 1));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = s ? s->MainWindow() : nullptr;
    ofn.lpstrFilter = filter.data();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrDefExt = defaultExtension;
    // An existing output is overwritten only when the user says so.
    ofn.Flags =
        OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    // Cancelling and a dialog that fails both return zero here, and both count as no choice;
    // chosen is then left untouched.
    if (!(save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn)))
        return FALSE;
    chosen = file.data();
    return TRUE;
}

void CConvert::SetConverting(BOOL on) {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    if (on && s->roomFrame && s->roomFrame->presentationMode) {
        s->roomFrame->SetFullScreen(TRUE, TRUE, TRUE);
        s->recordCaptureFull = 1;
    }
    if (s->roomCtrl && s->roomCtrl->m_hWnd) {
        ::EnableWindow(::GetDlgItem(s->roomCtrl->m_hWnd, IDC_RC_MAXIMIZE), !on);
        ::EnableWindow(::GetDlgItem(s->roomCtrl->m_hWnd, IDC_RC_RESTORE), !on);
    }
}

// The flag is cleared even when there is no session left to stop, so a later call returns 0 and
// sends no second stop.
uint32_t CConvert::StopRecording() {
    uint32_t result = 0;
    IConfDlg *s = g_pConfDlg;
    if (running && s && s->conn)
        result = s->conn->StopRecord(4032);
    running = FALSE;
    return result;
}

// Playback that was not started for a conversion ends here as well without touching the player
// window or the room's buttons.
void CConvert::OnPlaybackEnded() {
    if (!running)
        return;
    // The recording ends before the player window is restored, so that the window does not come up
    // while the room is still being captured.
    StopRecording();
    if (player && player->m_hWnd)
        ::ShowWindow(player->m_hWnd, SW_RESTORE);
    SetConverting(FALSE);
}

void CConvert::Stop() {
    IConfDlg *s = g_pConfDlg;
    if (!running)
        return;
    // The file stays open: Play starts it again. The playback's end ends the recording.
    if (s && s->conn)
        s->conn->StopPlayback(FALSE);
    // If stopping the playback has already led to OnPlaybackEnded, running is FALSE by now and
    // this call does nothing.
    StopRecording();
}
