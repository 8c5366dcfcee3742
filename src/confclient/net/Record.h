// CRecord: the conference record file of the connection object, its second base. It writes a
// recording (head, agenda and skin attachments, data records, closing record, then the index
// copied from a temporary file of its own) and plays a file back on a multimedia timer through
// the playback engine of record/wire, whose five operations the connection implements.
// Threads: recordings are started and stopped on the user-interface thread; data records come
// from the connection's record thread (WriteRecord takes the writer lock). Playback is driven
// from the user-interface thread and fed on the timer's thread; StopPlayback and
// KillPlaybackTimer wait out a tick under way, so no tick reads a closed file.
#pragma once

#include "classlib/Lock.h"
#include "classlib/Unique.h"
#include "record/wire/RecordFile.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

class IConnectionHost;
class IVideoRecordHost;
class IMp4RecordOwner;
class CMP4File;
class CScreenRecorder;

// A file of the record, read and written through the record engine's sink and source.
class RecordFileHandle final : public wire::record::RecordSink, public wire::record::RecordSource {
public:
    // Creates (truncating) or opens for reading; write access denied to others when reading.
    [[nodiscard]] bool Create(const std::wstring &path, DWORD flags = FILE_ATTRIBUTE_NORMAL);
    [[nodiscard]] bool OpenRead(const std::wstring &path);
    void Close() { handle.Reset(); }
    bool IsOpen() const { return static_cast<bool>(handle); }

    bool Write(const uint8_t *data, size_t length) override;
    size_t Read(uint8_t *out, size_t length) override;
    bool Seek(uint64_t position) override;
    uint64_t Position() const override;
    uint64_t Size() const override;

private:
    classlib::UniqueHandle handle;
};

class CRecord : public wire::record::RecordPlayback {
public:
    CRecord();
    ~CRecord() override;
    CRecord(const CRecord &) = delete;
    CRecord &operator=(const CRecord &) = delete;

    static BOOL IsRecordable(WORD code) { return wire::record::IsRecordable(code) ? TRUE : FALSE; }

    // Mode 0: a conference record file at `path` (head and attachments written here); other
    // modes a local video recording (StartVideoRecording).
    BOOL StartRecord(LPCWSTR path, int mode);
    // Mode 1 a WMV, any other an MP4 of the room frame or a monitor, at the replay speed. On
    // failure the recorder is deleted again (reason 4032) and FALSE returned.
    BOOL StartVideoRecording(LPCWSTR path, int mode);
    // Deletes the video recorders; their destructors stop and finish the files.
    void StopVideoRecording();
    BOOL IsVideoRecording() const { return videoRecording ? TRUE : FALSE; }
    // A video recording of the room frame runs: the room windows keep their size meanwhile.
    BOOL IsRecordingConfWindow() const { return videoRecording && videoArea == 0 ? TRUE : FALSE; }
    // The voice engine's thread: one block of a channel for the running video recorder.
    void QueueRecordAudio(WORD channel, const void *pcm, UINT length);
    // Closes the conference file: waits for the record thread (without limit for 4032, else at
    // most 5 s), writes the closing record, rewrites the head and appends the index.
    BOOL StopRecord(WORD reason);
    // 1 while a conference record file is written; else 0 without a video recording of the
    // user's own (the server's MP4 writer does not count: Record then writes a conference file
    // beside it), 3 while a video recording of a chosen area runs, else 2.
    int GetRecordState() const {
        return recording ? 1 : !videoRecording || serverMp4Writer ? 0 : videoArea ? 3 : 2;
    }
    // One data record; a RecordResult.
    uint32_t WriteRecord(const void *body, int length, WORD code, BOOL keyFlag);

    // Playback. OpenPlayFile: 0 empty path, 4036, 4037, 4055, 4033 or StartPlayback's result.
    uint32_t OpenPlayFile(LPCWSTR path);
    uint32_t StartPlayback(BOOL reload);
    BOOL PausePlayback(BOOL pause, BOOL force);
    uint32_t RestartPlaybackTimer();
    BOOL StopPlayback(BOOL closeFile);
    void KillPlaybackTimer();
    void SetSpeedExponent(int n) { speedExponent = wire::record::ClampSpeedExponent(n); }
    int GetSpeedExponent() const { return speedExponent; }
    // A seek of the connection: clears the speed scaling and moves through the index.
    void SeekPlaybackTo(BOOL forward, DWORD seconds);
    BOOL IsPlaying() const { return playing ? TRUE : FALSE; }
    BOOL IsPaused() const { return paused ? TRUE : FALSE; }
    // The product name the last opened file carries (a bare name of at most 32 units, else empty).
    const std::wstring &FileProductName() const { return fileProductName; }
    // Injected clock for tests (GetTickCount otherwise).
    using TickSource = DWORD(WINAPI *)();
    void SetTickSource(TickSource source) { tickSource = source ? source : &::GetTickCount; }

    // "%TEMP%BLBoard\\Agenda".
    static std::wstring GetAgendaFolder();
    // The folder for the index files of recordings: "%TEMP%VLRecordIndex".
    static std::wstring GetIndexFolder();

protected:
    // What the record file needs of the session (null while there is none).
    virtual IConnectionHost *RecordHost() = 0;
    // What a video recording needs of it (null: no video recording can start).
    virtual IVideoRecordHost *VideoRecordHost() { return nullptr; }
    // The server connection an MP4 recorder streams through (null: none).
    virtual IMp4RecordOwner *Mp4RecordOwner() { return nullptr; }

    // The record thread, started by the connection after the snapshot; StopRecord waits for it.
    classlib::UniqueHandle recordThread;
    std::atomic<bool> recordThreadRunning{false};
    // Called by the engine when playback stops on its own.
    void OnStopped(bool closeFile) override;
    // Hooks of the player start: reset the board and agenda list, reload the agenda documents.
    virtual void OnPlaybackReload() {}
    // The agenda's conference code and the file's name encoding, for the room board.
    virtual void OnBoardRecordInfo(const std::wstring &confCode, BOOL unicode) {
        (void)confCode, (void)unicode;
    }
    // Extracts the agenda documents of the file being played into the board's folder and hands
    // the conference code of the first to the board. The play position is kept.
    void LoadBoardFromRecord();
    virtual void OnPlayTime(DWORD milliseconds) { (void)milliseconds; }
    virtual void OnPlayStart(uint32_t startTime, uint32_t endTime) { (void)startTime, (void)endTime; }
    virtual void StopVoicePlayback() {}
    std::wstring playPath;
    // The conference code taken from the first agenda document of the file being played.
    std::wstring playConfCode;

private:
    // A server MP4 recording runs: the record keeper's own stop leaves the video recorder alone.
    BOOL IsServerMp4Recording();
    static void CALLBACK OnPlaybackTimer(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    void Tick();
    // Kills the playback timer from its own tick (the end of the data or a failed read).
    void KillTimerFromTick();
    void WriteAttachments();
    void WriteAttachmentFolder(const std::wstring &pattern, WORD code, bool skins);
    void CloseRecordFiles();
    uint32_t WallTime() const;

    classlib::CriticalSection writerLock;
    // The running video recorder is the MP4 writer of the server's recording.
    std::atomic<bool> serverMp4Writer{false};
    RecordFileHandle recordFile, indexFile, playFile;
    wire::record::RecordWriter writer{recordFile, indexFile};
    std::atomic<bool> recording{false};
    std::wstring indexPath;

    std::atomic<UINT> timerId{0};
    std::atomic<int> ticksRunning{0};
    std::atomic<int> speedExponent{0};
    wire::record::SpeedScale scale;
    DWORD playStartTick = 0, pauseTick = 0, pausedTotal = 0;
    std::wstring fileProductName;
    TickSource tickSource = &::GetTickCount;

    // The video recorders: created, started and deleted on the user-interface thread; the lock
    // keeps the voice engine's thread from a recorder being deleted.
    classlib::CriticalSection recorderLock;
    std::unique_ptr<CScreenRecorder> wmvRecorder;
    std::unique_ptr<CMP4File> mp4Recorder;
    std::atomic<bool> videoRecording{false};
    std::atomic<WORD> videoArea{0};
};
