/*
 * Reads and changes mixer volumes and mutes through a replaceable table of winmm calls. A line
 * kind is looked up in a fixed table, its mixer is opened, and the destination and source lines
 * are searched by component type; the volume and mute functions then work on the line found.
 * Muting tries the destination's selection list first and the line's own mute switch second. The
 * bound mixer ids are shared by all calls, so BindMixerDevices has to run before the others can
 * reach the chosen devices; until then both ids are 0.
 */
#include "AudioMixer.h"

#include <atomic>
#include <vector>

namespace {

// Filled by position: the order must stay that of the members of MixerApi.
const MixerApi kWinmm = {
    &::mixerGetID,
    &::mixerOpen,
    &::mixerClose,
    &::mixerGetDevCapsW,
    &::mixerGetLineInfoW,
    &::mixerGetLineControlsW,
    &::mixerGetControlDetailsW,
    &::mixerSetControlDetails,
};

std::atomic<const MixerApi *> g_api{&kWinmm};
std::atomic<UINT> g_waveOutMixer{0};
std::atomic<UINT> g_waveInMixer{0};

const MixerApi &Api() {
    return *g_api.load();
}

constexpr DWORD kSpeakers = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;     // 4
constexpr DWORD kWaveIn = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;         // 7
constexpr DWORD kLineSource = MIXERLINE_COMPONENTTYPE_SRC_LINE;       // 4098
constexpr DWORD kMicSource = MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;  // 4099
constexpr DWORD kWaveOutSource = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT; // 4104
constexpr DWORD kAnalogSource = MIXERLINE_COMPONENTTYPE_SRC_ANALOG;   // 4106
// The top four bits of a control type are its class. Single-choice and multiple-choice lists share
// the list class, so one masked comparison finds either.
constexpr DWORD kListClass = 0x70000000;
constexpr DWORD kClassMask = 0xF0000000;
constexpr DWORD kUniformMultiple = MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE;

// Tells where a kind's line is found: the destination type to search for, then the source type
// beneath it. The recording flag agrees with the choice made in MixerIdForLine; a new kind needs
// both places changed.
struct KindRow {
    int kind;
    bool recording; // the wave-in mixer
    DWORD destination;
    DWORD source; // 0: the destination itself
};

constexpr KindRow kKinds[] = {
    {1, false, kSpeakers, 0},          {2, false, kSpeakers, kWaveOutSource},
    {4, false, kSpeakers, kMicSource}, {8, true, kWaveIn, kWaveOutSource},
    {16, true, kWaveIn, kMicSource},   {32, true, kWaveIn, kLineSource},
};

// Kinds are compared whole, not as bits: 16 finds its row, while 48 gives null.
const KindRow *RowOf(int kind) {
    for (const KindRow &row : kKinds)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

HMIXEROBJ Object(HMIXER mixer) {
    return reinterpret_cast<HMIXEROBJ>(mixer);
}

// The kind's mixer, opened by id and closed with this object.
class OpenMixer {
public:
    // A failed open leaves a null handle, which callers must test through Get before using it.
    explicit OpenMixer(int kind) {
        if (Api().open(&mixer, MixerIdForLine(kind), 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR)
            mixer = nullptr;
    }
    ~OpenMixer() {
        if (mixer)
            Api().close(mixer);
    }
    // A copy would close the same handle a second time.
    OpenMixer(const OpenMixer &) = delete;
    OpenMixer &operator=(const OpenMixer &) = delete;
    HMIXER Get() const { return mixer; }

private:
    HMIXER mixer = nullptr;
};

// 1 at the first destination of the type, 0 when none is or a read fails, -1 without caps; the
// line is left holding the last destination read.
int FindMixerDestination(HMIXER mixer, MIXERLINEW &line, DWORD componentType) {
    MIXERCAPSW caps{};
    if (Api().getDevCaps(reinterpret_cast<UINT_PTR>(mixer), &caps, sizeof caps) != MMSYSERR_NOERROR)
        return -1;
    for (DWORD d = 0; d < caps.cDestinations; ++d) {
        line = {};
        line.cbStruct = sizeof line;
        line.dwDestination = d;
        if (Api().getLineInfo(Object(mixer), &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_DESTINATION) !=
            MMSYSERR_NOERROR)
            return 0;
        if (line.dwComponentType == componentType)
            return 1;
    }
    return 0;
}

// 1 at the first source of the type under the destination the line holds, else 0; the line is
// left holding the last source read.
int FindMixerSource(HMIXER mixer, MIXERLINEW &line, DWORD componentType) {
    // Both values are saved first because the loop clears the line before each read, and the line
    // is where they came from.
    const DWORD destination = line.dwDestination;
    const DWORD connections = line.cConnections;
    for (DWORD s = 0; s < connections; ++s) {
        line = {};
        line.cbStruct = sizeof line;
        line.dwDestination = destination;
        line.dwSource = s;
        if (Api().getLineInfo(Object(mixer), &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE) !=
            MMSYSERR_NOERROR)
            return 0;
        if (line.dwComponentType == componentType)
            return 1;
    }
    return 0;
}

// The line of the kind and its destination. `sourceFound` tells whether the line is the source
// of the kind's type (or the destination the kind names) rather than the last line read.
bool FindKindLine(HMIXER mixer, const KindRow &row, MIXERLINEW &line, MIXERLINEW &destination,
                  bool &sourceFound) {
    if (FindMixerDestination(mixer, destination, row.destination) != 1)
        return false;
    line = destination;
    sourceFound = true;
    if (row.source == 0)
        return true;
    // A wave-in destination with one connection and two or more controls is the microphone line.
    if (row.kind == kMixerRecordMic && destination.cConnections <= 1 && destination.cControls >= 2)
        return true;
    // A missing source is still a success here. The line then holds the last source read, or the
    // destination when it has no connections, and sourceFound is false; callers must check that
    // flag or the line's type where the difference matters.
    sourceFound = FindMixerSource(mixer, line, row.source) == 1;
    return true;
}

// The kind's mixer, opened, with the kind's line and its destination found.
struct KindLine {
    // The row and the mixer are set before the body runs, as they are declared in that order. The
    // chain stops at an unknown kind or an unopened mixer, so the row is not dereferenced when
    // null. The handle stays open as long as this object lives, which covers every later control
    // call made with the line.
    explicit KindLine(int k) : row(RowOf(k)), mixer(k) {
        found = row && mixer.Get() && FindKindLine(mixer.Get(), *row, line, destination, sourceFound);
    }
    const KindRow *row;
    OpenMixer mixer;
    MIXERLINEW line{}, destination{};
    bool sourceFound = false;
    bool found = false;
};

// Reads or writes a one-channel control value.
bool SingleValue(HMIXER mixer, DWORD controlId, bool set, DWORD &value) {
    MIXERCONTROLDETAILS_UNSIGNED detail{value};
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = controlId;
    // One channel stands for all of them: a value set this way is applied uniformly, so left and
    // right get the same level.
    details.cChannels = 1;
    details.cbDetails = sizeof detail;
    details.paDetails = &detail;
    const MMRESULT r = set ? Api().setControlDetails(Object(mixer), &details,
                                                     MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE)
                           : Api().getControlDetails(Object(mixer), &details,
                                                     MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE);
    // Copied back even when the call failed, so the value means something only if the function
    // returns true.
    value = detail.dwValue;
    return r == MMSYSERR_NOERROR;
}

// Finds the single control of a type on a line. The optional result lets the caller tell a line
// that lacks the control from other failures.
bool OneControl(HMIXER mixer, DWORD lineId, DWORD type, MIXERCONTROLW &control, MMRESULT *result = nullptr) {
    control = {};
    control.cbStruct = sizeof control;
    MIXERLINECONTROLSW query{};
    query.cbStruct = sizeof query;
    query.dwLineID = lineId;
    query.dwControlType = type;
    query.cControls = 1;
    query.cbmxctrl = sizeof control;
    query.pamxctrl = &control;
    const MMRESULT r =
        Api().getLineControls(Object(mixer), &query, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE);
    if (result)
        *result = r;
    return r == MMSYSERR_NOERROR;
}

// Finds the volume control of the kind's line, then writes or reads it in percent steps. On
// failure the caller's percent is left as it was.
BOOL MixerVolumeControl(bool set, int kind, int *percent) {
    if (!percent)
        return FALSE;
    KindLine k(kind);
    if (!k.found)
        return FALSE;
    MIXERCONTROLW control{};
    MMRESULT result = MMSYSERR_NOERROR;
    // Only the error for a missing control leads to the master; a different error ends the call.
    // Kind 8 has no such fallback, so it fails if its line has no volume.
    if (!OneControl(k.mixer.Get(), k.line.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, control, &result)) {
        // A recording input without a volume of its own takes the recording master's.
        if (result != MIXERR_INVALCONTROL || (kind != kMixerRecordMic && kind != kMixerRecordLine) ||
            !OneControl(k.mixer.Get(), k.destination.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, control))
            return FALSE;
    }
    DWORD value = 0;
    if (set) {
        // Clamping keeps the product in range: 150 becomes 100, which gives 65500, and -5 becomes
        // 0.
        const int p = *percent < 0 ? 0 : *percent > 100 ? 100 : *percent;
        value = static_cast<DWORD>(p) * kMixerPercentStep;
        return SingleValue(k.mixer.Get(), control.dwControlID, true, value);
    }
    // The division rounds down: 32768 reads as 50, and the top value 65535 as 100.
    if (!SingleValue(k.mixer.Get(), control.dwControlID, false, value))
        return FALSE;
    *percent = static_cast<int>(value / kMixerPercentStep);
    return TRUE;
}

// The destination's input list: selection of the target item. FALSE when the list step could
// not be completed.
bool ListStep(HMIXER mixer, const MIXERLINEW &destination, DWORD targetId, bool set, BOOL *mute) {
    if (destination.cControls == 0)
        return false;
    // The query for all controls fills one entry per control, so the array is sized to the count
    // the destination reported.
    std::vector<MIXERCONTROLW> controls(destination.cControls);
    MIXERLINECONTROLSW query{};
    query.cbStruct = sizeof query;
    query.dwLineID = destination.dwLineID;
    query.cControls = destination.cControls;
    query.cbmxctrl = sizeof(MIXERCONTROLW);
    query.pamxctrl = controls.data();
    if (Api().getLineControls(Object(mixer), &query, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ALL) !=
        MMSYSERR_NOERROR)
        return false;
    const MIXERCONTROLW *list = nullptr;
    for (const MIXERCONTROLW &c : controls)
        if ((c.dwControlType & kClassMask) == kListClass) {
            list = &c;
            break;
        }
    // Exactly these flags are accepted. Uniform means that one channel describes all, so the
    // buffers below need one entry per item rather than items times channels.
    if (!list || list->fdwControl != kUniformMultiple || list->cMultipleItems == 0)
        return false;
    const DWORD items = list->cMultipleItems;
    std::vector<MIXERCONTROLDETAILS_LISTTEXTW> texts(items);
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = list->dwControlID;
    details.cChannels = 1;
    details.cMultipleItems = items;
    details.cbDetails = sizeof(MIXERCONTROLDETAILS_LISTTEXTW);
    details.paDetails = texts.data();
    if (Api().getControlDetails(Object(mixer), &details,
                                MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_LISTTEXT) != MMSYSERR_NOERROR)
        return false;
    // The item count serves as the mark for not found, since valid indexes end one below it. An
    // item belongs to a line when its dwParam1 holds that line's id.
    DWORD target = items;
    for (DWORD i = 0; i < items && target == items; ++i)
        if (texts[i].dwParam1 == targetId)
            target = i;
    if (target == items)
        return false;
    std::vector<MIXERCONTROLDETAILS_BOOLEAN> values(items);
    // The same request is reused for the values: the control and item count stay, while the
    // element size and buffer change from texts to booleans.
    details.cbDetails = sizeof(MIXERCONTROLDETAILS_BOOLEAN);
    details.paDetails = values.data();
    // The present values are read for a write as well, so that in a multiple-choice list the other
    // inputs are written back unchanged.
    if (Api().getControlDetails(Object(mixer), &details,
                                MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
        return false;
    // A set value means selected, the reverse of muted: 1 reports FALSE and 0 reports TRUE.
    if (!set) {
        *mute = values[target].fValue ? FALSE : TRUE;
        return true;
    }
    const DWORD type = list->dwControlType;
    if (type == MIXERCONTROL_CONTROLTYPE_MUX || type == MIXERCONTROL_CONTROLTYPE_SINGLESELECT) {
        // One input at a time: unmuting selects the target alone, muting leaves none selected.
        for (MIXERCONTROLDETAILS_BOOLEAN &v : values)
            v.fValue = 0;
        if (!*mute)
            values[target].fValue = 1;
    } else {
        // Inputs are independent in this kind of list, so the target's entry alone changes.
        values[target].fValue = *mute ? 0 : 1;
    }
    return Api().setControlDetails(Object(mixer), &details,
                                   MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
}

// Tries the selection list, then falls back to the line's mute switch. The done flag becomes true
// only when the list did the work, so a TRUE result with done false means the switch was used.
BOOL MixerLineMute(bool set, int kind, BOOL *mute, bool *done) {
    *done = false;
    if (!mute)
        return FALSE;
    KindLine k(kind);
    if (!k.found)
        return FALSE;
    // The list holds the destination's inputs: a destination with one connection has no choice,
    // and a line that is not the kind's own is never selected in its place.
    const bool listTarget = k.row->source == 0 || (k.destination.cConnections >= 2 && k.sourceFound);
    if (listTarget && ListStep(k.mixer.Get(), k.destination, k.line.dwLineID, set, mute)) {
        *done = true;
        return TRUE;
    }
    // The search may have ended on some other source. Accepting just wave-out and analog lines
    // keeps this kind from switching the mute of an unrelated input.
    if (kind == kMixerRecordWaveOut && k.line.dwComponentType != kWaveOutSource &&
        k.line.dwComponentType != kAnalogSource)
        return FALSE;
    MIXERCONTROLW control{};
    if (!OneControl(k.mixer.Get(), k.line.dwLineID, MIXERCONTROL_CONTROLTYPE_MUTE, control))
        return FALSE;
    // Carries the wanted state when setting; when getting, the read replaces it.
    DWORD value = *mute ? 1 : 0;
    if (!SingleValue(k.mixer.Get(), control.dwControlID, set, value))
        return FALSE;
    if (!set)
        *mute = value ? TRUE : FALSE;
    return TRUE;
}

} // namespace

void SetMixerApi(const MixerApi *api) {
    g_api = api ? api : &kWinmm;
}

// Each wave device number is passed in the handle parameter, and the flag tells winmm how to read
// it. Both ids are stored whatever the outcome, so FALSE does not mean that the earlier binding is
// still in force.
BOOL BindMixerDevices(UINT waveOutId, UINT waveInId) {
    UINT out = 0, in = 0;
    const bool outFound = Api().getId(reinterpret_cast<HMIXEROBJ>(static_cast<UINT_PTR>(waveOutId)), &out,
                                      MIXER_OBJECTF_WAVEOUT) == MMSYSERR_NOERROR;
    const bool inFound = Api().getId(reinterpret_cast<HMIXEROBJ>(static_cast<UINT_PTR>(waveInId)), &in,
                                     MIXER_OBJECTF_WAVEIN) == MMSYSERR_NOERROR;
    g_waveOutMixer = out;
    g_waveInMixer = in;
    return outFound && inFound ? TRUE : FALSE;
}

// A kind outside the list gets the wave-out mixer here; it is rejected later, when RowOf finds no
// row for it.
UINT MixerIdForLine(int kind) {
    return kind == kMixerRecordWaveOut || kind == kMixerRecordMic || kind == kMixerRecordLine
               ? g_waveInMixer.load()
               : g_waveOutMixer.load();
}

// The address is that of this function's own copy of the percentage, so the caller's value is not
// touched.
BOOL SetMixerVolume(int kind, int percent) {
    return MixerVolumeControl(true, kind, &percent);
}

BOOL GetMixerVolume(int kind, int *percent) {
    return MixerVolumeControl(false, kind, percent);
}

BOOL SetMixerMute(int kind, BOOL mute) {
    bool done = false;
    return MixerLineMute(true, kind, &mute, &done);
}

BOOL GetMixerMute(int kind, BOOL *mute) {
    bool done = false;
    return MixerLineMute(false, kind, mute, &done);
}

// Both flags start as not muted and a failed read leaves them so. Line-in is reported when the
// microphone is known to be muted and line-in is not; with both muted, or the microphone
// unreadable, the answer is 16.
int RecordingSource() {
    BOOL micMuted = FALSE, lineMuted = FALSE;
    GetMixerMute(kMixerRecordMic, &micMuted);
    GetMixerMute(kMixerRecordLine, &lineMuted);
    return micMuted == TRUE && lineMuted != TRUE ? kMixerRecordLine : kMixerRecordMic;
}
