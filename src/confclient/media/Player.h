// CPlayer: the client's voice engine object, derived from the engine class of "VOBrenlo.dll". It
// routes the engine's callbacks to its owner and plays the ring tone of the speaker test.
// Room mode (0): owned by the room control window, which receives levels, encoded packets and
// recording audio. Setup-test mode (1): owned by the setup wizard; encoded packets are played
// back at once, levels go to the microphone-test page only when the object was built on step 3.
// Threads: the callbacks arrive on the engine's threads and read only members fixed before
// InitVoice; the ring tone calls run on the owner's thread.
#pragma once

#include "classlib/ComPtr.h"
#include "classlib/Wnd.h"
#include "media/VoiceClient.h"

#include <mmsystem.h>

#include <dsound.h>

#include <vector>

class CRoomCtrlDlg;

// The setup wizard as its test engine sees it.
class IVoiceTestOwner {
public:
    // The wizard's step now: 2 speaker test, 3 microphone test.
    virtual int CurrentStep() const = 0;
    // The microphone-test page exists and takes levels.
    virtual BOOL HasMicTestPage() const = 0;
    virtual void OnMicTestLevel(WORD channel, int level) = 0;

protected:
    ~IVoiceTestOwner() = default;
};

// The ring tone's format and samples as read from its WAVE resource.
struct RingTone {
    WAVEFORMATEX format{};
    std::vector<BYTE> samples;
};

class CPlayer : public CVoiceClient {
public:
    static constexpr int kRoomMode = 0;
    static constexpr int kSetupTestMode = 1;
    static constexpr UINT kRingToneId = 10514;
    // Static, software, frequency, pan and volume control, heard without the focus.
    static constexpr DWORD kRingBufferFlags = 0x80EA;

    CPlayer(classlib::CWnd *owner, int mode);
    ~CPlayer() override;

    void OnVoiceLevel(WORD channel, int level) override;
    void OnVoiceEncoded(BYTE *data, int length) override;
    void OnRecordAudio(WORD channel, void *pcm, UINT length) override;

    // The DirectSound device of the speaker (null: the default), priority level on the owner
    // window, then the tone; FALSE when any step fails.
    BOOL InitRingTone(GUID *speaker);
    BOOL PlayRingTone();
    void StopRingTone();
    // The tone of the resource library into a static secondary buffer of the device.
    BOOL LoadRingTone();
    // Finds WAVE (else WAV) 10514 in the module, keeps a copy of its bytes in `copy` and reads
    // its PCM format and data chunk through memory file I/O; FALSE when anything is missing.
    static BOOL ReadRingTone(HMODULE module, std::vector<BYTE> &copy, RingTone &tone);

    const int mode;
    IVoiceTestOwner *const wizard;
    CRoomCtrlDlg *const room;
    const int wizardStep;
    HWND ownerWindow = nullptr;
    std::vector<BYTE> ringCopy;
    classlib::ComPtr<IDirectSound> sound;
    classlib::ComPtr<IDirectSoundBuffer> ringBuffer;
};
