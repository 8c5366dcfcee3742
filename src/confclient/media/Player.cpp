/*
 * Passes voice callbacks to one of two owners and plays a looping ring tone through DirectSound.
 * The mode given at construction picks the owner, the setup test's wizard or the room, and the
 * other pointer stays null; a callback that finds no owner is dropped. InitRingTone has to succeed
 * before the tone can be heard: it opens the device, parses the WAVE resource from a memory copy
 * and fills the sound buffer that PlayRingTone and StopRingTone use.
 */
#include "Player.h"

#include "classlib/WinApp.h"
#include "room/RoomCtrlDlg.h"
#include "shell/ClientLog.h"

#include <cstring>
#include <new>

namespace {

// Null when the mode differs or the owner is not of this type, so later code needs to test only
// the pointer.
IVoiceTestOwner *WizardOf(classlib::CWnd *owner, int mode) {
    return mode == CPlayer::kSetupTestMode ? dynamic_cast<IVoiceTestOwner *>(owner) : nullptr;
}

CRoomCtrlDlg *RoomOf(classlib::CWnd *owner, int mode) {
    return mode == CPlayer::kRoomMode ? dynamic_cast<CRoomCtrlDlg *>(owner) : nullptr;
}

// A memory file closed with its owner.
class MemoryFile {
public:
    // The memory file reads the caller's bytes in place, so data must outlive this object.
    MemoryFile(BYTE *data, DWORD size) {
        MMIOINFO info{};
        info.fccIOProc = FOURCC_MEM;
        info.pchBuffer = reinterpret_cast<HPSTR>(data);
        info.cchBuffer = static_cast<LONG>(size);
        file = ::mmioOpenW(nullptr, &info, MMIO_READ | MMIO_ALLOCBUF);
    }
    ~MemoryFile() {
        if (file)
            ::mmioClose(file, 0);
    }
    // A copy would close the same handle twice.
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;
    HMMIO Get() const { return file; }

private:
    HMMIO file = nullptr;
};

} // namespace

// wizardStep is read once, so the wizard must already be on the right step when the player is
// made; the callbacks and the destructor rely on this value.
CPlayer::CPlayer(classlib::CWnd *owner, int mode)
    : mode(mode), wizard(WizardOf(owner, mode)), room(RoomOf(owner, mode)),
      wizardStep(wizard ? wizard->CurrentStep() : 0), ownerWindow(owner ? owner->m_hWnd : nullptr) {}

CPlayer::~CPlayer() {
    if (mode == kSetupTestMode && wizard) {
        if (wizardStep == 2) {
            StopRingTone();
            ringCopy.clear();
        } else if (wizardStep == 3) {
            TalkStop();
        }
    }
    // The buffer belongs to the device and is released before it.
    ringBuffer.Reset();
    sound.Reset();
}

void CPlayer::OnVoiceLevel(WORD channel, int level) {
    if (mode == kSetupTestMode) {
        if (wizard && wizardStep == 3 && wizard->HasMicTestPage())
            wizard->OnMicTestLevel(channel, level);
        return;
    }
    // The room gets only the low eight bits of level, so 300 would arrive as 44.
    if (room)
        room->OnVoiceLevel(channel, static_cast<BYTE>(level));
}

void CPlayer::OnVoiceEncoded(BYTE *data, int length) {
    if (mode == kSetupTestMode) {
        // The user hears his own voice after coding; nothing is sent.
        if (wizard)
            OnRecvVoice(data, length);
        return;
    }
    if (room)
        room->OnVoiceEncoded(data, length);
}

void CPlayer::OnRecordAudio(WORD channel, void *pcm, UINT length) {
    if (mode == kRoomMode && room)
        room->OnRecordAudio(channel, pcm, length);
}

BOOL CPlayer::InitRingTone(GUID *speaker) {
    // A repeated call starts afresh: the old buffer goes first, then its device.
    ringBuffer.Reset();
    sound.Reset();
    HRESULT hr = ::DirectSoundCreate(speaker, sound.Receive(), nullptr);
    if (FAILED(hr) || !sound) {
        AddLog(LOG_ERROR, L"[CPlayer::InitRingTone] no DirectSound device (0x%08lx)",
               static_cast<unsigned long>(hr));
        sound.Reset();
        return FALSE;
    }
    // DirectSound needs a valid window here, so the desktop stands in when the owner has none or
    // it has been destroyed.
    const HWND window = ownerWindow && ::IsWindow(ownerWindow) ? ownerWindow : ::GetDesktopWindow();
    hr = sound->SetCooperativeLevel(window, DSSCL_PRIORITY);
    if (FAILED(hr)) {
        AddLog(LOG_ERROR, L"[CPlayer::InitRingTone] cooperative level refused (0x%08lx)",
               static_cast<unsigned long>(hr));
        return FALSE;
    }
    return LoadRingTone();
}

BOOL CPlayer::PlayRingTone() {
    if (ringBuffer)
        ringBuffer->Play(0, 0, DSBPLAY_LOOPING);
    return TRUE;
}

void CPlayer::StopRingTone() {
    if (!ringBuffer)
        return;
    ringBuffer->Stop();
    // Stop keeps the play position; rewinding makes the next ring begin at the start of the tone.
    ringBuffer->SetCurrentPosition(0);
}

// Walks the RIFF structure in file order, first the format chunk and then the data chunk. On
// FALSE, copy and tone may already be partly filled.
BOOL CPlayer::ReadRingTone(HMODULE module, std::vector<BYTE> &copy, RingTone &tone) {
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(kRingToneId), L"WAVE");
    if (!found)
        found = ::FindResourceW(module, MAKEINTRESOURCEW(kRingToneId), L"WAV");
    if (!found)
        return FALSE;
    const DWORD size = ::SizeofResource(module, found);
    const HGLOBAL loaded = ::LoadResource(module, found);
    const void *bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (size == 0 || !bytes)
        return FALSE;
    // The resource is read-only memory while mmio takes a writable buffer, hence the copy.
    copy.assign(static_cast<const BYTE *>(bytes), static_cast<const BYTE *>(bytes) + size);

    MemoryFile file(copy.data(), size);
    if (!file.Get())
        return FALSE;
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (::mmioDescend(file.Get(), &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
        return FALSE;
    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (::mmioDescend(file.Get(), &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return FALSE;
    PCMWAVEFORMAT pcm{};
    if (::mmioRead(file.Get(), reinterpret_cast<HPSTR>(&pcm), sizeof pcm) != static_cast<LONG>(sizeof pcm))
        return FALSE;
    static_assert(sizeof(PCMWAVEFORMAT) == 16);
    tone.format = {};
    // The fields are copied singly because WAVEFORMATEX has cbSize after the 16 bytes read; it is
    // 0 for plain PCM.
    tone.format.wFormatTag = pcm.wf.wFormatTag;
    tone.format.nChannels = pcm.wf.nChannels;
    tone.format.nSamplesPerSec = pcm.wf.nSamplesPerSec;
    tone.format.nAvgBytesPerSec = pcm.wf.nAvgBytesPerSec;
    tone.format.nBlockAlign = pcm.wf.nBlockAlign;
    tone.format.wBitsPerSample = pcm.wBitsPerSample;
    tone.format.cbSize = 0;
    // Moves to the end of the format chunk whatever its length: of an 18-byte chunk, the 2 unread
    // bytes are skipped here. The search for the data chunk depends on this position.
    if (::mmioAscend(file.Get(), &chunk, 0) != MMSYSERR_NOERROR)
        return FALSE;
    chunk = {};
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    // A chunk that claims more bytes than the whole resource is refused before memory is allocated
    // for it.
    if (::mmioDescend(file.Get(), &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR || chunk.cksize == 0 ||
        chunk.cksize > size)
        return FALSE;
    tone.samples.assign(chunk.cksize, 0);
    return ::mmioRead(file.Get(), reinterpret_cast<HPSTR>(tone.samples.data()),
                      static_cast<LONG>(chunk.cksize)) == static_cast<LONG>(chunk.cksize)
               ? TRUE
               : FALSE;
}

BOOL CPlayer::LoadRingTone() {
    if (!sound)
        return FALSE;
    RingTone tone;
    if (!ReadRingTone(classlib::AfxGetResourceHandle(), ringCopy, tone)) {
        AddLog(LOG_ERROR, L"[CPlayer::LoadRingTone] the ring tone %u is missing or unreadable", kRingToneId);
        return FALSE;
    }
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = kRingBufferFlags;
    description.dwBufferBytes = static_cast<DWORD>(tone.samples.size());
    // Points into the local tone, which lives until the buffer has been created and filled.
    description.lpwfxFormat = &tone.format;
    description.guid3DAlgorithm = GUID{};
    ringBuffer.Reset();
    HRESULT hr = sound->CreateSoundBuffer(&description, ringBuffer.Receive(), nullptr);
    if (FAILED(hr) || !ringBuffer) {
        AddLog(LOG_ERROR, L"[CPlayer::LoadRingTone] no sound buffer (0x%08lx)",
               static_cast<unsigned long>(hr));
        ringBuffer.Reset();
        return FALSE;
    }
    void *first = nullptr, *second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // Lock may return the range in two parts. If 1000 bytes came back as 600 and 400, the second
    // copy would start at sample byte 600.
    hr = ringBuffer->Lock(0, description.dwBufferBytes, &first, &firstBytes, &second, &secondBytes, 0);
    if (FAILED(hr)) {
        ringBuffer.Reset();
        return FALSE;
    }
    // Keeps the first copy within tone.samples and stops the subtraction for rest from wrapping
    // below zero.
    firstBytes = firstBytes < description.dwBufferBytes ? firstBytes : description.dwBufferBytes;
    std::memcpy(first, tone.samples.data(), firstBytes);
    const DWORD rest = description.dwBufferBytes - firstBytes;
    if (second && rest)
        std::memcpy(second, tone.samples.data() + firstBytes, rest < secondBytes ? rest : secondBytes);
    // Unlock needs the same two pointers that Lock gave, with the byte counts of each part.
    ringBuffer->Unlock(first, firstBytes, second, secondBytes);
    return TRUE;
}
