// The recordings the server makes of the room: the file recording (command 500) and the MP4
// recording this client feeds (503), started by the user's toggles or by the automatic-start
// rule of the conference options, at most once per room. User-interface thread.
#include "IConfDlg.h"

#include "net/VLInterface.h"
#include "room/RoomCtrlDlg.h"
#include "shell/ClientLog.h"

namespace {
// Option word 24: bits 0..3 the recording kind, bits 4..11 the automatic-start rule.
constexpr size_t kRecordOptions = 24;
bool KindHasFile(uint32_t kind) {
    return kind == 1 || kind == 3;
}
bool KindHasMp4(uint32_t kind) {
    return kind == 2 || kind == 3;
}
// The name the server gives the recording is the application's, at most this long.
constexpr size_t kRecordNameUnits = 31;
} // namespace

BOOL IConfDlg::AutoStartRuleAllows(uint32_t rule, BOOL hasControlRight, uint32_t participants) {
    switch (rule) {
    case 0:
    case 4:
        return FALSE;
    case 1:
        return participants < 2 ? TRUE : FALSE;
    case 2:
        return hasControlRight ? TRUE : FALSE;
    case 3:
        return hasControlRight && participants >= 2 ? TRUE : FALSE;
    default:
        return TRUE;
    }
}

void IConfDlg::ToggleServerRecord() {
    if (!conn)
        return;
    if (!serverRecording && !serverRecordRequested) {
        serverRecordRequested = 1;
        const std::wstring name = appName.substr(0, kRecordNameUnits);
        conn->SendServerRecord(1, 1, 1, 1, name.c_str());
        return;
    }
    // A start asked for and not yet confirmed is asked again, without a name.
    conn->SendServerRecord(serverRecording ? 0 : 1, 1, 1, 1, nullptr);
}

void IConfDlg::ToggleMp4Record() {
    if (!mp4Recording && !mp4RecordRequested) {
        mp4RecordRequested = 1;
        mp4Writing = 1;
        if (conn)
            conn->SendServerMp4Record(TRUE, 0, nullptr);
        return;
    }
    // The stop is local: deleting the writer closes its file, and its finish sends the last
    // chunks and then the stop of 503.
    if (conn)
        conn->StopVideoRecording();
    mp4Writing = 0;
    if (roomCtrl)
        roomCtrl->EnableRecordControls(TRUE);
}

namespace {
// The automatic start of one recording: tried at most once per room, when the rule allows; it
// starts only when the recording kind includes it.
void TryAutoStart(IConfDlg &s, bool busy, uint32_t &tried, bool (*kindIncludes)(uint32_t),
                  void (IConfDlg::*toggle)()) {
    if (s.playerMode || busy || tried)
        return;
    const uint32_t options = s.confOption.U32(kRecordOptions);
    if (!IConfDlg::AutoStartRuleAllows((options >> 4) & 0xFFu, s.HasControlRight(0xFFFF), s.roomUserCount))
        return;
    tried = 1;
    if (kindIncludes(options & 0xFu))
        (s.*toggle)();
}
} // namespace

void IConfDlg::AutoStartServerRecord() {
    TryAutoStart(*this, serverRecording || serverRecordRequested, autoRecordDone, &KindHasFile,
                 &IConfDlg::ToggleServerRecord);
}

void IConfDlg::AutoStartMp4Record() {
    TryAutoStart(*this, mp4Recording || mp4RecordRequested, autoMp4Done, &KindHasMp4,
                 &IConfDlg::ToggleMp4Record);
}
