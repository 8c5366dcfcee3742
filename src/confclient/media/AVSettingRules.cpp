/*
 * Joins enumerated device names into lists whose items carry the ids needed to open the device
 * later. The speaker builder pairs two enumerations, DirectSound entries and wave-out names, by
 * comparing text; the microphone builder works from wave-in names alone. Both put the default
 * entry at index 0, fall back to one placeholder item when there is no device to offer, and look
 * for the stored device by exact text. Nothing is kept between calls.
 */
#include "AVSettingRules.h"

#include "media/BLVideo_Send.h"

namespace {

// A wave-out product name is cut to MAXPNAMELEN - 1 characters; a description longer than that
// matches a cut name by its start.
bool SameDevice(const std::wstring &waveOutName, const std::wstring &description) {
    if (waveOutName.empty())
        return false;
    if (waveOutName == description)
        return true;
    // The length test keeps short names from matching by their start. With MAXPNAMELEN at 32, a
    // name needs at least 31 characters, so "Speakers" does not match "Speakers (USB)".
    return waveOutName.size() >= MAXPNAMELEN - 1 &&
           description.compare(0, waveOutName.size(), waveOutName) == 0;
}

// The assignment drops whatever the list held, the default entry included. The placeholder keeps
// its members' initial values, so its ids are those of a default entry.
template <typename Item> void MakeUnknown(DeviceList<Item> &list, const std::wstring &unknownText) {
    list.items.assign(1, Item{});
    list.items[0].text = unknownText;
    list.hasDevices = false;
    list.selected = 0;
}

} // namespace

DeviceList<SpeakerListItem> BuildSpeakerList(const std::wstring &defaultText, const std::wstring &unknownText,
                                             const std::wstring &storedName,
                                             const std::vector<SpeakerDevice> &speakers,
                                             const std::vector<std::wstring> &waveOutNames) {
    DeviceList<SpeakerListItem> list;
    list.items.push_back({defaultText, false, GUID{}, WAVE_MAPPER});
    std::vector<std::wstring> outNames;
    for (const std::wstring &name : waveOutNames)
        outNames.push_back(TrimBlanks(name));
    // A wave-out device is claimed once. Two speakers both described as "USB Audio" take wave-out
    // 0 and 1 when two devices bear that name, instead of sharing 0.
    std::vector<bool> taken(outNames.size(), false);
    for (const SpeakerDevice &device : speakers) {
        if (!device.hasGuid)
            continue; // the primary driver's entry
        SpeakerListItem item;
        item.text = TrimBlanks(device.description);
        item.hasGuid = true;
        item.guid = device.guid;
        // Item 0 is the default entry, so the size less one counts the devices already listed: the
        // first gets 0, the second 1. A name match below replaces this number.
        item.waveOutId = static_cast<UINT>(list.items.size() - 1);
        for (size_t i = 0; i < outNames.size(); ++i) {
            if (!taken[i] && SameDevice(outNames[i], item.text)) {
                taken[i] = true;
                item.waveOutId = static_cast<UINT>(i);
                break;
            }
        }
        list.items.push_back(std::move(item));
    }
    // One item means that just the default entry was added: no speaker had a GUID.
    if (list.items.size() < 2) {
        MakeUnknown(list, unknownText);
        return list;
    }
    list.hasDevices = true;
    for (size_t i = 0; i < list.items.size(); ++i)
        if (list.items[i].text == storedName)
            list.selected = i;
    return list;
}

DeviceList<MicListItem> BuildMicList(const std::wstring &defaultText, const std::wstring &unknownText,
                                     const std::wstring &storedName,
                                     const std::vector<std::wstring> &waveInNames) {
    DeviceList<MicListItem> list;
    if (waveInNames.empty()) {
        MakeUnknown(list, unknownText);
        return list;
    }
    list.hasDevices = true;
    list.items.push_back({defaultText, WAVE_MAPPER, 0});
    for (size_t i = 0; i < waveInNames.size(); ++i) {
        const std::wstring name = TrimBlanks(waveInNames[i]);
        if (name.empty())
            continue; // its capabilities could not be read
        bool listed = false;
        // The search starts at 1, so a device named like the default text is still listed.
        for (size_t k = 1; k < list.items.size() && !listed; ++k)
            listed = list.items[k].text == name;
        // The id is the enumeration index, not the list position, since skipped entries shift the
        // list. For "Mic", "Mic", "Line" the list has Mic at 1 with id 0 and Line at 2 with id 2.
        if (!listed)
            list.items.push_back({name, static_cast<UINT>(i), static_cast<UINT>(i)});
    }
    if (!storedName.empty())
        for (size_t k = 1; k < list.items.size(); ++k)
            if (list.items[k].text == storedName)
                list.selected = k;
    return list;
}

int LoweredRecordingVolume(int volume) {
    return volume > 2 ? volume - 2 : volume;
}

// The order of the tests decides the text: a working camera wins over a stale error code, and the
// error code counts only when at least one device exists.
const wchar_t *CameraResultKey(bool cameraOk, int videoDeviceCount, long cameraError) {
    if (cameraOk)
        return L"IDS_RET_OK";
    if (videoDeviceCount <= 0)
        return L"IDCT_CHECK_CAMERR";
    if (cameraError == CBLVideo_Send::kErrorNoCamera)
        return L"IDS_RET_CAMNO";
    return L"IDMS_SVIDEO_INIT_ERROR";
}
