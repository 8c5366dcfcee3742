// The microphones and speakers of the machine as the room's audio set-up reads them: wave-in
// product names by device number, and DirectSound output devices in enumeration order (the
// primary driver's entry has no GUID). Tests put a fake table behind the seam.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct SpeakerDevice {
    bool hasGuid = false;
    GUID guid{};
    std::wstring description;
};

struct AudioDeviceApi {
    std::vector<std::wstring> (*waveInNames)();
    std::vector<SpeakerDevice> (*speakers)();
    // Wave-out product names by device number; a table without it has no wave-out names.
    std::vector<std::wstring> (*waveOutNames)() = nullptr;
};
// Null puts the system's enumeration back.
void SetAudioDeviceApi(const AudioDeviceApi *api);
std::vector<std::wstring> EnumerateWaveInNames();
std::vector<SpeakerDevice> EnumerateSpeakers();
std::vector<std::wstring> EnumerateWaveOutNames();

// The saved device names matched against the machine's devices.
struct AudioDeviceChoice {
    // The matched wave-in device number; -1 none (the wave mapper).
    int32_t micIndex = -1;
    // Distinct trimmed microphone names in device order, up to the matched one.
    std::vector<std::wstring> micNames;
    // DirectSound devices before the matched speaker (the primary entry not counted); 0 when
    // none matched.
    uint32_t speakerPosition = 0;
    bool speakerFound = false;
    GUID speakerGuid{};
    // Every trimmed device description seen, in order, up to the matched one.
    std::vector<std::wstring> speakerList;
};
AudioDeviceChoice ChooseAudioDevices(const std::wstring &savedMic, const std::wstring &savedSpeaker,
                                     const std::vector<std::wstring> &waveInNames,
                                     const std::vector<SpeakerDevice> &speakers);
// Blanks removed at both ends.
std::wstring TrimBlanks(const std::wstring &text);
