// The audio mixer services: volumes and mute or selection of the speaker, wave playback and
// recording lines on the mixers behind the chosen wave-out and wave-in devices. Free functions
// over the winmm mixer calls; every call opens and closes its own mixer handle, so they may run
// on any thread. The two mixer ids are written only by BindMixerDevices.
//
// Line kinds: 1 speakers (master), 2 wave-out playback, 4 microphone playback, 8 wave-out in the
// recording mix, 16 microphone recording line, 32 line-in recording line.
#pragma once

#include <windows.h>

#include <mmsystem.h>

enum MixerLine : int {
    kMixerMaster = 1,
    kMixerWaveOut = 2,
    kMixerMicPlayback = 4,
    kMixerRecordWaveOut = 8,
    kMixerRecordMic = 16,
    kMixerRecordLine = 32,
};

// A volume of 100 % is 65500 on the mixer.
constexpr DWORD kMixerPercentStep = 655;

// TRUE only when both devices have a mixer.
BOOL BindMixerDevices(UINT waveOutId, UINT waveInId);
// The wave-in mixer for kinds 8, 16 and 32, else the wave-out mixer.
UINT MixerIdForLine(int kind);
BOOL SetMixerVolume(int kind, int percent);
BOOL GetMixerVolume(int kind, int *percent);
// For recording kinds: deselect (mute) or select the line in the recording mix; for playback
// kinds the line's mute switch.
BOOL SetMixerMute(int kind, BOOL mute);
BOOL GetMixerMute(int kind, BOOL *mute);
// The recording input in use: 32 when the microphone is deselected and the line input is not,
// else 16.
int RecordingSource();

// The winmm mixer calls the services make; tests put a fake mixer table behind them.
struct MixerApi {
    MMRESULT(WINAPI *getId)(HMIXEROBJ object, UINT *id, DWORD flags);
    MMRESULT(WINAPI *open)(HMIXER *mixer, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
    MMRESULT(WINAPI *close)(HMIXER mixer);
    MMRESULT(WINAPI *getDevCaps)(UINT_PTR id, MIXERCAPSW *caps, UINT size);
    MMRESULT(WINAPI *getLineInfo)(HMIXEROBJ mixer, MIXERLINEW *line, DWORD flags);
    MMRESULT(WINAPI *getLineControls)(HMIXEROBJ mixer, MIXERLINECONTROLSW *controls, DWORD flags);
    MMRESULT(WINAPI *getControlDetails)(HMIXEROBJ mixer, MIXERCONTROLDETAILS *details, DWORD flags);
    MMRESULT(WINAPI *setControlDetails)(HMIXEROBJ mixer, MIXERCONTROLDETAILS *details, DWORD flags);
};
// Null puts winmm back.
void SetMixerApi(const MixerApi *api);
