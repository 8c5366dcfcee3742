// CVoiceClient: the voice engine of "VOBrenlo.dll" as the client links it through its import
// table (constructor, destructor, the overridable callbacks and the methods, by name). This is
// the library's header: the engine's own build defines VOBRENLO_EXPORTS and exports the class.
//
// The engine captures, codes and plays voice on its own threads. The client derives from it
// (CPlayer) to receive the three callbacks, which arrive on the engine's threads; OnRecvVoice is
// called on the thread that received the packet.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#ifdef VOBRENLO_EXPORTS
#define VOBRENLO_API __declspec(dllexport)
#else
#define VOBRENLO_API __declspec(dllimport)
#endif

// The engine's error codes, left as the thread's last error when InitVoice fails.
constexpr DWORD kVoiceMicrophoneFailed = 100000;
constexpr DWORD kVoiceSpeakerFailed = 100001;
constexpr DWORD kVoiceBothFailed = 100002;
// OnUserOut: every user's stream.
constexpr WORD kVoiceAllUsers = 65534;

// The run-time class record the engine's first virtual operation returns.
struct VoiceRuntimeClass {
    const char *className;
    int objectSize;
};

class VOBRENLO_API CVoiceClient {
public:
    CVoiceClient();
    virtual const VoiceRuntimeClass *GetRuntimeClass() const;
    virtual ~CVoiceClient();
    CVoiceClient(const CVoiceClient &) = delete;
    CVoiceClient &operator=(const CVoiceClient &) = delete;

    // One level report of a user's stream (the own user's while talking), 0..100.
    virtual void OnVoiceLevel(WORD userIndex, int level);
    // One encoded outgoing packet, opaque to the client.
    virtual void OnVoiceEncoded(BYTE *data, int length);
    // Decoded audio for recording while m_bRecordAudio is 1: 16-bit mono PCM at 16000 samples
    // per second, 1280 bytes a block.
    virtual void OnRecordAudio(WORD userIndex, void *pcm, UINT length);
    virtual void OnRTPClose();

    // Non-zero when the engine runs; else 0 with kVoice*Failed as the thread's last error.
    // waveInDevice 0xFFFFFFFF is the default microphone, 0xFFFFFFFE none; speakerGuid null is
    // the default speaker.
    int InitVoice(WORD userIndex, UINT waveInDevice, void *speakerGuid, DWORD bufferMs, DWORD frameCount);
    int SetMicBoost(int on);
    int TalkStart();
    void TalkStop();
    void OnRecvVoice(BYTE *data, int length);
    void OnUserOut(WORD userIndex);
    void StopAllChannel();
    void AddLogRtt(UINT milliseconds);
    void ShowLogDialog();

protected:
    // The engine's state, behind the two words before the recording switch.
    void *engine = nullptr;
#if !defined(_WIN64)
    uint32_t engineFlags = 0;
#endif

public:
    // Non-zero: decoded audio goes to OnRecordAudio. Set by the room directly.
    volatile LONG m_bRecordAudio = 0;
};

// The recording switch is the fourth 32-bit word of the object, the table pointer counted as the
// first (a 64-bit build keeps it right behind the two pointer-sized words).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CVoiceClient, m_bRecordAudio) == (sizeof(void *) == 4 ? 12 : 16));
#pragma GCC diagnostic pop
