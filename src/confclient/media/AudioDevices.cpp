/*
 * Reads device names from the system through a replaceable table of functions and matches saved
 * names against them. The three enumerating functions load the current table from an atomic
 * pointer on each call, so a change of table shows at the next call. The matching works on the
 * lists passed in and touches neither the table nor the system.
 */
#include "AudioDevices.h"

#include <mmsystem.h>

#include <dsound.h>

#include <atomic>

namespace {

// Product names by device number. A device whose capabilities cannot be read keeps its number
// with an empty name.
template <typename Caps>
std::vector<std::wstring> ProductNames(UINT count, MMRESULT(WINAPI *readCaps)(UINT_PTR, Caps *, UINT)) {
    std::vector<std::wstring> names;
    for (UINT i = 0; i < count; ++i) {
        Caps caps{};
        if (readCaps(i, &caps, sizeof caps) != MMSYSERR_NOERROR)
            caps.szPname[0] = L'\0';
        // Forces an end to the text, so building the string cannot run past the array whatever was
        // written there.
        caps.szPname[MAXPNAMELEN - 1] = L'\0';
        names.emplace_back(caps.szPname);
    }
    return names;
}

std::vector<std::wstring> SystemWaveInNames() {
    return ProductNames<WAVEINCAPSW>(::waveInGetNumDevs(), &::waveInGetDevCapsW);
}

std::vector<std::wstring> SystemWaveOutNames() {
    return ProductNames<WAVEOUTCAPSW>(::waveOutGetNumDevs(), &::waveOutGetDevCapsW);
}

// Runs once per device inside DirectSoundEnumerateW, with the result vector as its context. GUID
// and text are copied, so an entry does not depend on the callback's pointers after it returns.
BOOL CALLBACK OnSpeaker(LPGUID guid, LPCWSTR description, LPCWSTR, LPVOID context) {
    auto *list = static_cast<std::vector<SpeakerDevice> *>(context);
    SpeakerDevice device;
    device.hasGuid = guid != nullptr;
    if (guid)
        device.guid = *guid;
    device.description = description ? description : L"";
    list->push_back(std::move(device));
    // TRUE asks for the next device; FALSE would end the enumeration here.
    return TRUE;
}

std::vector<SpeakerDevice> SystemSpeakers() {
    std::vector<SpeakerDevice> list;
    ::DirectSoundEnumerateW(&OnSpeaker, &list);
    return list;
}

const AudioDeviceApi kSystem = {&SystemWaveInNames, &SystemSpeakers, &SystemWaveOutNames};
std::atomic<const AudioDeviceApi *> g_api{&kSystem};

} // namespace

// The pointer is kept, not the table's contents, so a table passed in must outlive its use.
void SetAudioDeviceApi(const AudioDeviceApi *api) {
    g_api = api ? api : &kSystem;
}

std::vector<std::wstring> EnumerateWaveInNames() {
    return g_api.load()->waveInNames();
}

std::vector<SpeakerDevice> EnumerateSpeakers() {
    return g_api.load()->speakers();
}

std::vector<std::wstring> EnumerateWaveOutNames() {
    // Loaded once, so the null test and the call see the same table even if another thread
    // replaces it in between.
    const AudioDeviceApi *api = g_api.load();
    return api->waveOutNames ? api->waveOutNames() : std::vector<std::wstring>{};
}

std::wstring TrimBlanks(const std::wstring &text) {
    const size_t first = text.find_first_not_of(L" \t");
    // Text of blanks alone ends here; substr would throw on a start of npos. Otherwise "  ab " has
    // its first character at 2 and its last at 3, giving a length of 2.
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

AudioDeviceChoice ChooseAudioDevices(const std::wstring &savedMic, const std::wstring &savedSpeaker,
                                     const std::vector<std::wstring> &waveInNames,
                                     const std::vector<SpeakerDevice> &speakers) {
    AudioDeviceChoice choice;
    for (size_t i = 0; i < waveInNames.size(); ++i) {
        const std::wstring name = TrimBlanks(waveInNames[i]);
        bool seen = false;
        for (const std::wstring &n : choice.micNames)
            seen = seen || n == name;
        // Devices of equal names: only the first can be chosen.
        if (seen)
            continue;
        choice.micNames.push_back(name);
        if (name == savedMic) {
            // The device number counts skipped duplicates, the name list does not. With "A", "A",
            // "B" and "B" saved, the index is 2 while the names are "A", "B".
            choice.micIndex = static_cast<int32_t>(i);
            break;
        }
    }
    for (const SpeakerDevice &device : speakers) {
        if (!device.hasGuid)
            continue; // the primary driver
        const std::wstring description = TrimBlanks(device.description);
        choice.speakerList.push_back(description);
        if (description == savedSpeaker) {
            choice.speakerFound = true;
            choice.speakerGuid = device.guid;
            break;
        }
        // Counts the devices passed over. With the primary entry, "B" and "C", a saved "C" ends at
        // position 1.
        ++choice.speakerPosition;
    }
    // Without a match the counter has run to the number of devices, which is no position, so it
    // goes back to 0.
    if (!choice.speakerFound)
        choice.speakerPosition = 0;
    return choice;
}
