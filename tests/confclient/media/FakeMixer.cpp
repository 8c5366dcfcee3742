/*
 * Answers the winmm mixer calls from one table in memory, so that the audio mixer services run
 * without a sound card. Installed moves a table into the shared g_table, points the services at
 * the functions in kFake and binds the devices; its destructor undoes this. Lines are found
 * through the mixer handle and their indexes, but control details go by control id alone across
 * both mixers, so ids must be unique in a table. Written values stay in their control, where later
 * reads and the test find them.
 */
#include "FakeMixer.h"

#include <cwchar>

namespace fakemixer {
namespace {

Table g_table;

// A handle is the mixer's index plus one. A null handle wraps round to the largest number, fails
// the range test and gives null like any other unknown mixer.
Mixer *MixerOf(UINT_PTR handleOrId, bool handle) {
    const UINT_PTR index = handle ? handleOrId - 1 : handleOrId;
    return index < 2 ? &g_table.mixers[index] : nullptr;
}

Mixer *FromObject(HMIXEROBJ object) {
    return MixerOf(reinterpret_cast<UINT_PTR>(object), true);
}

DWORD ControlCount(const Mixer &m, DWORD lineId) {
    DWORD n = 0;
    for (const Control &c : m.controls)
        n += c.lineId == lineId ? 1 : 0;
    return n;
}

void Describe(MIXERCONTROLW &out, const Control &c) {
    out = {};
    out.cbStruct = sizeof out;
    out.dwControlID = c.id;
    out.dwControlType = c.type;
    out.fdwControl = c.flags;
    out.cMultipleItems = c.itemLines.empty() ? 0 : static_cast<DWORD>(c.itemLines.size());
}

// The device itself is ignored: the object type in the top four bits picks mixer 1 for wave-in and
// mixer 0 for the rest.
MMRESULT WINAPI GetId(HMIXEROBJ, UINT *id, DWORD flags) {
    *id = (flags & 0xF0000000) == MIXER_OBJECTF_WAVEIN ? 1 : 0;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI Open(HMIXER *mixer, UINT id, DWORD_PTR, DWORD_PTR, DWORD) {
    if (id >= 2)
        return MMSYSERR_BADDEVICEID;
    ++g_table.opens;
    *mixer = reinterpret_cast<HMIXER>(static_cast<UINT_PTR>(id + 1));
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI Close(HMIXER) {
    ++g_table.closes;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI GetDevCaps(UINT_PTR id, MIXERCAPSW *caps, UINT) {
    // The argument is taken as an open handle, not a device index, so 1 means mixer 0 and 0 is
    // refused.
    const Mixer *m = MixerOf(id, true);
    if (!m)
        return MMSYSERR_INVALHANDLE;
    *caps = {};
    caps->cDestinations = static_cast<DWORD>(m->destinations.size());
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI GetLineInfo(HMIXEROBJ object, MIXERLINEW *line, DWORD flags) {
    const Mixer *m = FromObject(object);
    // This first check covers source queries too, because a source is numbered within its
    // destination.
    if (!m || line->dwDestination >= m->destinations.size())
        return MIXERR_INVALLINE;
    const Destination &d = m->destinations[line->dwDestination];
    const Line *found = &d.line;
    if ((flags & 0x0F) == MIXER_GETLINEINFOF_SOURCE) {
        if (line->dwSource >= d.sources.size())
            return MIXERR_INVALLINE;
        found = &d.sources[line->dwSource];
    }
    line->dwLineID = found->id;
    line->dwComponentType = found->componentType;
    // Only a destination reports connections, the number of its sources; a source line reports 0.
    line->cConnections = found == &d.line ? static_cast<DWORD>(d.sources.size()) : 0;
    line->cControls = ControlCount(*m, found->id);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI GetLineControls(HMIXEROBJ object, MIXERLINECONTROLSW *query, DWORD flags) {
    const Mixer *m = FromObject(object);
    if (!m)
        return MMSYSERR_INVALHANDLE;
    // A query by type gives the first match in table order. Other queries fill the caller's array
    // up to cControls, and a line with no controls is answered with an error, not an empty list.
    if ((flags & 0x0F) == MIXER_GETLINECONTROLSF_ONEBYTYPE) {
        for (const Control &c : m->controls)
            if (c.lineId == query->dwLineID && c.type == query->dwControlType) {
                Describe(query->pamxctrl[0], c);
                return MMSYSERR_NOERROR;
            }
        return MIXERR_INVALCONTROL;
    }
    DWORD n = 0;
    for (const Control &c : m->controls)
        if (c.lineId == query->dwLineID && n < query->cControls)
            Describe(query->pamxctrl[n++], c);
    return n ? MMSYSERR_NOERROR : MIXERR_INVALCONTROL;
}

MMRESULT WINAPI GetDetails(HMIXEROBJ, MIXERCONTROLDETAILS *details, DWORD flags) {
    Control *c = g_table.Find(details->dwControlID);
    if (!c)
        return MIXERR_INVALCONTROL;
    // An item count of zero stands for a control with a single value.
    const DWORD items = details->cMultipleItems ? details->cMultipleItems : 1;
    if ((flags & 0x0F) == MIXER_GETCONTROLDETAILSF_LISTTEXT) {
        auto *texts = static_cast<MIXERCONTROLDETAILS_LISTTEXTW *>(details->paDetails);
        for (DWORD i = 0; i < items && i < c->itemLines.size(); ++i) {
            texts[i] = {};
            texts[i].dwParam1 = c->itemLines[i];
            std::swprintf(texts[i].szName, MIXER_LONG_NAME_CHARS, L"item %lu", static_cast<unsigned long>(i));
        }
        return MMSYSERR_NOERROR;
    }
    auto *values = static_cast<DWORD *>(details->paDetails);
    // Items beyond the stored values read as 0, so the caller's whole array is filled.
    for (DWORD i = 0; i < items; ++i)
        values[i] = i < c->values.size() ? c->values[i] : 0;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI SetDetails(HMIXEROBJ, MIXERCONTROLDETAILS *details, DWORD) {
    Control *c = g_table.Find(details->dwControlID);
    if (!c)
        return MIXERR_INVALCONTROL;
    const DWORD items = details->cMultipleItems ? details->cMultipleItems : 1;
    const auto *values = static_cast<const DWORD *>(details->paDetails);
    // The stored list is replaced, not merged. Writing one item to the multiplexer's {1, 0, 0}
    // leaves one value, and the other two then read as 0.
    c->values.assign(values, values + items);
    return MMSYSERR_NOERROR;
}

const MixerApi kFake = {&GetId,           &Open,       &Close,     &GetDevCaps, &GetLineInfo,
                        &GetLineControls, &GetDetails, &SetDetails};

} // namespace

// The pointer leads into the table itself, so writes through it last; it is good until the control
// list is changed or replaced.
Control *Table::Find(DWORD controlId) {
    for (Mixer &m : mixers)
        for (Control &c : m.controls)
            if (c.id == controlId)
                return &c;
    return nullptr;
}

Table SoundCard() {
    Table t;
    Mixer &out = t.mixers[0];
    out.destinations = {
        {{0xFFFF0000, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS},
         {{0x1, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT}, {0x2, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE}}}};
    out.controls = {{10, 0xFFFF0000, MIXERCONTROL_CONTROLTYPE_VOLUME},
                    {11, 0xFFFF0000, MIXERCONTROL_CONTROLTYPE_MUTE},
                    {12, 0x1, MIXERCONTROL_CONTROLTYPE_VOLUME},
                    {13, 0x1, MIXERCONTROL_CONTROLTYPE_MUTE},
                    {14, 0x2, MIXERCONTROL_CONTROLTYPE_VOLUME}};
    Mixer &in = t.mixers[1];
    in.destinations = {{{0xFFFF0001, MIXERLINE_COMPONENTTYPE_DST_WAVEIN},
                        {{0x101, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
                         {0x102, MIXERLINE_COMPONENTTYPE_SRC_LINE},
                         {0x103, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT}}}};
    in.controls = {{20,
                    0xFFFF0001,
                    MIXERCONTROL_CONTROLTYPE_MUX,
                    MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE,
                    {1, 0, 0},
                    {0x101, 0x102, 0x103}},
                   {21, 0xFFFF0001, MIXERCONTROL_CONTROLTYPE_VOLUME},
                   {22, 0x101, MIXERCONTROL_CONTROLTYPE_VOLUME},
                   {23, 0x102, MIXERCONTROL_CONTROLTYPE_VOLUME}};
    return t;
}

// The public reference is bound to g_table, not to the argument, so a test sees what the services
// write. As the table is shared, only one Installed may live at a time. The table and the calls
// are in place before the devices are bound.
Installed::Installed(Table t) : table(g_table) {
    g_table = std::move(t);
    SetMixerApi(&kFake);
    BindMixerDevices(0, 0);
}

Installed::~Installed() {
    // The fake calls are taken away before the table is emptied, so the services do not meet a
    // table without lines.
    SetMixerApi(nullptr);
    g_table = Table{};
}

} // namespace fakemixer
