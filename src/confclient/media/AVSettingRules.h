// The rules of the setup wizard's device pages, kept apart from the windows: the speaker and
// microphone lists with the real device id of every item, the automatic lowering of a too-loud
// input, and the summary's camera result. Pure functions; any thread.
#pragma once

#include "media/AudioDevices.h"

#include <windows.h>

#include <mmsystem.h>

#include <string>
#include <vector>

// One item of the speaker list: its text, the DirectSound device (none for the default entry)
// and the wave-out device the mixer binds (WAVE_MAPPER for the default entry).
struct SpeakerListItem {
    std::wstring text;
    bool hasGuid = false;
    GUID guid{};
    UINT waveOutId = WAVE_MAPPER;
};

// One item of the microphone list: the wave-in device the engine captures from (WAVE_MAPPER for
// the default entry) and the one the mixer binds (0 for the default entry).
struct MicListItem {
    std::wstring text;
    UINT engineWaveInId = WAVE_MAPPER;
    UINT mixerWaveInId = 0;
};

template <typename Item> struct DeviceList {
    std::vector<Item> items;
    // FALSE: the list holds one item, the unknown-device text, and is shown disabled.
    bool hasDevices = false;
    size_t selected = 0;
};

// Item 0 the default device, then every DirectSound device with a GUID, its description
// trimmed. Each item's wave-out id is the first unused wave-out device whose name is the
// description (a name cut to the wave-out name length matches the description's start); only
// when no name matches does the item's position stand for the device. The selection is the last
// item whose text equals the stored name, else item 0.
DeviceList<SpeakerListItem> BuildSpeakerList(const std::wstring &defaultText, const std::wstring &unknownText,
                                             const std::wstring &storedName,
                                             const std::vector<SpeakerDevice> &speakers,
                                             const std::vector<std::wstring> &waveOutNames);

// Item 0 the default device, then every wave-in device whose name could be read, trimmed, once
// per name; each item keeps the wave-in id it was read from. With no wave-in device at all the
// list is the unknown item alone. A stored name (when there is one) selects its item, else item 0.
DeviceList<MicListItem> BuildMicList(const std::wstring &defaultText, const std::wstring &unknownText,
                                     const std::wstring &storedName,
                                     const std::vector<std::wstring> &waveInNames);

// Levels above this one lower the recording volume.
constexpr int kLoudLevel = 90;
// The recording volume after a too-loud level: 2 points less, never below 2.
int LoweredRecordingVolume(int volume);

// The summary's text key for the camera: ok, no camera at all, the control's "no camera" error,
// or any other failure to start.
const wchar_t *CameraResultKey(bool cameraOk, int videoDeviceCount, long cameraError);
