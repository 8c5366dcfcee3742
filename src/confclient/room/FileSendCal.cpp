/*
 * Turns a running byte count into a percentage and a remaining-time text and posts both to a
 * window. Begin fixes the size and the start time; Update then works from the average speed since
 * that start. Until Begin has run, total holds a marker value that makes Update return at once.
 */
#include "room/FileSendCal.h"

#include "session/IConfDlg.h"
#include "session/LanguageTextTable.h"
#include "shell/ClientLog.h"

#include <memory>

CFileSendCal::CFileSendCal(HWND target) : target(target) {
    LoadFormats();
}

void CFileSendCal::LoadFormats() {
    if (!g_pConfDlg)
        return;
    hourFormat = g_pConfDlg->LoadText(L"IDS_MSG_PUSHSENDING_REMAINHOUR");
    minuteFormat = g_pConfDlg->LoadText(L"IDS_MSG_PUSHSENDING_REMAINMIN");
    secondFormat = g_pConfDlg->LoadText(L"IDS_MSG_PUSHSENDING_REMAINSEC");
}

void CFileSendCal::Begin(DWORD totalBytes, const std::wstring &name) {
    // Update divides by total, so it must not be 0.
    total = totalBytes == 0 ? kEmptyFileSize : totalBytes;
    fileName = name;
    done = 0;
    firstUpdate = true;
    lastUpdateTick = 0;
    startTick = tick();
}

// 3725 seconds give 62 minutes and 5 seconds, then 1 hour, 2 minutes and 5 seconds. 3600 still
// takes the hour format, with zeros for the rest.
std::wstring CFileSendCal::RemainingText(uint32_t remainingSeconds) const {
    uint32_t minutes = remainingSeconds / 60;
    const uint32_t seconds = remainingSeconds % 60;
    uint32_t hours = 0;
    if (minutes >= 60) {
        hours = minutes / 60;
        minutes %= 60;
    }
    // The formats are the library's texts, filled in, never used as format strings.
    const std::wstring h = std::to_wstring(hours), m = std::to_wstring(minutes), s = std::to_wstring(seconds);
    if (hours)
        return FillText(hourFormat, {h, m, s});
    if (minutes)
        return FillText(minuteFormat, {m, s});
    return FillText(secondFormat, {s});
}

void CFileSendCal::Update(DWORD bytesDone) {
    if (total == 0xFFFFFFFFu)
        return;
    done = bytesDone;
    const uint64_t remaining = bytesDone < total ? total - bytesDone : 0;
    const DWORD percent = static_cast<DWORD>(static_cast<uint64_t>(bytesDone) * 100u / total);
    const DWORD now = tick();
    const uint64_t elapsed = (now - startTick) / 1000u;
    if (bytesDone == 0 || !(now - lastUpdateTick >= 1000u || firstUpdate || percent == 100))
        return;
    firstUpdate = false;
    // Elapsed time is scaled by bytes left over bytes done: 8000000 left and 2000000 done after 10
    // s give 8000 * 10 / 2000 = 40 s. The floor of 1 avoids a division by zero below 1000 bytes.
    const uint64_t thousands = bytesDone / 1000u ? bytesDone / 1000u : 1u;
    const uint64_t seconds = (remaining / 1000u) * elapsed / thousands;
    // An estimate of 0 with bytes left is not shown; lastUpdateTick stays as it was, so the next
    // chunk can try again.
    if (seconds == 0 && remaining != 0)
        return;
    if (!target || !::IsWindow(target))
        return;
    auto text = std::make_unique<std::wstring>(RemainingText(static_cast<uint32_t>(seconds)));
    if (::PostMessageW(target, kProgressMessage, percent, reinterpret_cast<LPARAM>(text.get())))
        (void)text.release(); // the window frees it
    else
        AddLog(LOG_ERROR, L"[CFileSendCal] the progress of %s could not be posted (%lu)", fileName.c_str(),
               ::GetLastError());
    lastUpdateTick = now;
}
