/*
 * Records a conference to a file and plays such files back; for other modes it runs a WMV or MP4
 * screen recorder instead. While recording, the index grows in a temporary file, and StopRecord
 * appends it behind the data once the writer has finished. Playback opens a file, unpacks its
 * agenda and skin documents, checks the product, and then a multimedia timer plays what is due at
 * each tick. StartRecord, WriteRecord and StopRecord share the writer under writerLock, while
 * recorderLock covers the video recorder pointers. The timer must be killed and its running tick
 * waited out before the play file is closed.
 */
#include "net/Record.h"

#include "classlib/Format.h"
#include "net/ConnectionHost.h"
#include "net/wire/SenderBodies.h"
#include "net/wire/WireBytes.h"
#include "record/MP4File.h"
#include "record/ScreenRecorder.h"
#include "record/VideoRecordHost.h"
#include "shell/ClientLog.h"
#include "shell/SafeFileName.h"

#include <mmsystem.h>

#include <ctime>
#include <vector>

namespace rec = wire::record;

namespace {

// The first call returns the size with the terminator, the second the length without it: for
// "C:\Temp\" need is 9 and got is 8. So got >= need means that the path grew between the calls and
// did not fit. The result ends in a backslash, which lets the callers append a name directly.
std::wstring TempFolder() {
    const DWORD need = ::GetTempPathW(0, nullptr);
    if (need == 0)
        return {};
    std::wstring path(need, L'\0');
    const DWORD got = ::GetTempPathW(need, path.data());
    if (got == 0 || got >= need)
        return {};
    path.resize(got);
    return path;
}

// Copies unit by unit. wchar_t has 16 bits on Windows, so surrogate pairs pass through unchanged,
// and W() is the exact reverse.
std::u16string U16(const std::wstring &s) {
    return std::u16string(s.begin(), s.end());
}
std::wstring W(const std::u16string &s) {
    return std::wstring(s.begin(), s.end());
}

// ANSI names and texts of old files, in the system code page.
std::u16string DecodeAnsi(const uint8_t *p, size_t n) {
    // MultiByteToWideChar reports a length of 0 as an error, so empty input is answered before the
    // call.
    if (n == 0)
        return {};
    // The first call only counts the UTF-16 units, and the second fills a string of exactly that
    // size. As the byte count is given, the input needs no terminator and none ends up in the
    // result.
    const int units =
        ::MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char *>(p), static_cast<int>(n), nullptr, 0);
    if (units <= 0)
        return {};
    std::wstring w(static_cast<size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char *>(p), static_cast<int>(n), w.data(), units);
    return U16(w);
}

// An existing file is emptied first, so after a false return the path may hold an empty or partly
// written file.
bool WriteWholeFile(const std::wstring &path, const uint8_t *data, size_t size) {
    RecordFileHandle f;
    return f.Create(path) && f.Write(data, size);
}

// Deletes a folder's contents and the folder; a link or junction inside is removed as itself,
// never followed.
void DeleteTree(const std::wstring &folder) {
    WIN32_FIND_DATAW found;
    classlib::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (find) {
        do {
            const std::wstring name = found.cFileName;
            // Both entries are part of the listing; recursing into ".." would delete the contents
            // of the parent folder.
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            const bool dir = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            if (dir && !link)
                DeleteTree(path);
            else if (dir)
                ::RemoveDirectoryW(path.c_str());
            else
                ::DeleteFileW(path.c_str());
        } while (::FindNextFileW(find.Get(), &found));
    }
    ::RemoveDirectoryW(folder.c_str());
}

} // namespace

// ---------------------------------------------------------------------------------------------

bool RecordFileHandle::Create(const std::wstring &path, DWORD flags) {
    // Read access is needed too: StopRecord reads the index back through the same handle it was
    // written with. An existing file at the path is truncated.
    handle.Reset(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               CREATE_ALWAYS, flags, nullptr));
    return static_cast<bool>(handle);
}

bool RecordFileHandle::OpenRead(const std::wstring &path) {
    handle.Reset(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(handle);
}

bool RecordFileHandle::Write(const uint8_t *data, size_t length) {
    while (length) {
        // WriteFile takes a 32-bit count, so longer data goes out in pieces of at most 1 GiB: 2.5
        // GiB is written as 1, 1 and 0.5 GiB. A piece written short counts as a failure. A length
        // of 0 succeeds without touching the handle.
        const DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
        DWORD done = 0;
        if (!handle || !::WriteFile(handle.Get(), data, chunk, &done, nullptr) || done != chunk)
            return false;
        data += done;
        length -= done;
    }
    return true;
}

// Returns the bytes actually read. The end of the file and a read error both end the loop and look
// the same, so a caller that needs an exact size must compare the result with what it asked for.
size_t RecordFileHandle::Read(uint8_t *out, size_t length) {
    size_t total = 0;
    while (total < length) {
        const size_t left = length - total;
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!handle || !::ReadFile(handle.Get(), out + total, chunk, &got, nullptr) || got == 0)
            break;
        total += got;
    }
    return total;
}

// The position counts from the start of the file, whatever the current place is.
bool RecordFileHandle::Seek(uint64_t position) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position);
    return handle && ::SetFilePointerEx(handle.Get(), to, nullptr, FILE_BEGIN);
}

// Moving by 0 from the current place reports the position without changing it. A failure also
// gives 0, which cannot be told from the start of the file.
uint64_t RecordFileHandle::Position() const {
    LARGE_INTEGER zero{}, at{};
    if (!handle || !::SetFilePointerEx(handle.Get(), zero, &at, FILE_CURRENT))
        return 0;
    return static_cast<uint64_t>(at.QuadPart);
}

uint64_t RecordFileHandle::Size() const {
    LARGE_INTEGER size{};
    if (!handle || !::GetFileSizeEx(handle.Get(), &size))
        return 0;
    return static_cast<uint64_t>(size.QuadPart);
}

// ---------------------------------------------------------------------------------------------

CRecord::CRecord() {
    // Gives the reader its decoder for ANSI text, which depends on the system's code page and so
    // is supplied from here.
    ansi = DecodeAnsi;
}

CRecord::~CRecord() {
    StopVideoRecording();
    StopPlayback(TRUE);
    // A recording still open is closed as far as it got: its head keeps index offset 0, so the
    // file plays as one that was never stopped; the index is never written over the data.
    recordThreadRunning = false;
    // The wait is bounded, so a thread that does not end delays the destruction by five seconds at
    // most.
    if (recordThread)
        ::WaitForSingleObject(recordThread.Get(), 5000);
    CloseRecordFiles();
}

std::wstring CRecord::GetAgendaFolder() {
    return TempFolder() + L"BLBoard\\Agenda";
}

std::wstring CRecord::GetIndexFolder() {
    const std::wstring temp = TempFolder();
    return temp.empty() ? std::wstring() : temp + L"VLRecordIndex";
}

BOOL CRecord::StartRecord(LPCWSTR path, int mode) {
    // Mode 0 writes the conference's own record format; any other mode goes to the screen
    // recorders, which keep a separate running flag.
    if (mode != 0)
        return StartVideoRecording(path, mode);
    if (recording || !path || !*path)
        return FALSE;
    IConnectionHost *host = RecordHost();
    // Held until the return, so a WriteRecord on another thread waits until the head and the
    // attachments are in the file.
    classlib::ScopedLock lock(writerLock);
    if (!recordFile.Create(path)) {
        AddLog(LOG_ERROR, L"[CRecord] cannot create the record file %s (error %lu)", path, ::GetLastError());
        return FALSE;
    }
    // One index file per recording, made unique by the system and gone with its handle, so two
    // recordings (or two clients) never share one.
    const std::wstring folder = GetIndexFolder();
    // Stays an empty string when the folder or the unique name could not be made. GetTempFileNameW
    // with 0 creates the file to reserve its name; Create then opens that same file again, now
    // with deletion on close.
    wchar_t unique[MAX_PATH + 1] = {};
    if (folder.empty() ||
        (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) ||
        !::GetTempFileNameW(folder.c_str(), L"vri", 0, unique) ||
        !indexFile.Create(unique, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE)) {
        AddLog(LOG_ERROR, L"[CRecord] cannot create an index file in %s (error %lu)", folder.c_str(),
               ::GetLastError());
        recordFile.Close();
        ::DeleteFileW(unique);
        return FALSE;
    }
    indexPath = unique;
    // Stamped so that the reader takes the 16-byte head and today's layouts it is written with.
    const uint16_t version = rec::WritableVersion(host ? host->GetAppVersion() : 0);
    if (writer.Begin(version, static_cast<uint32_t>(std::time(nullptr)), tickSource()) != rec::kRecordDone) {
        CloseRecordFiles();
        return FALSE;
    }
    // Set only after Begin has succeeded: WriteRecord refuses everything until then. The writer is
    // suspended just while the attachments are written.
    recording = true;
    writer.SetSuspended(true);
    WriteAttachments();
    writer.SetSuspended(false);
    return TRUE;
}

void CRecord::WriteAttachments() {
    IConnectionHost *host = RecordHost();
    if (!host)
        return;
    const std::wstring code = host->GetRecordConfCode();
    // The code becomes part of a search pattern, so it must be a plain prefix. A code of 1234
    // gives the pattern "1234*.*" in the agenda folder, which takes in each document whose name
    // begins with it.
    if (!code.empty() && wire::body::IsPlainFilePrefix(U16(code)))
        WriteAttachmentFolder(GetAgendaFolder() + L"\\" + code + L"*.*", rec::REC_AGENDA_FILE, false);
    else if (!code.empty())
        AddLog(LOG_ERROR, L"[CRecord] conference code not usable as a file prefix: %s", code.c_str());
    const std::wstring program = host->GetProgramFolder();
    if (!program.empty())
        WriteAttachmentFolder(program + L"/skin\\*.*", rec::REC_SKIN_FILE, true);
}

void CRecord::WriteAttachmentFolder(const std::wstring &pattern, WORD code, bool skins) {
    // Cuts the pattern at its last backslash: "<program>/skin\*.*" gives "<program>/skin". The
    // listing returns bare names, which are joined to this folder again for reading.
    const std::wstring folder = pattern.substr(0, pattern.find_last_of(L'\\'));
    WIN32_FIND_DATAW found;
    classlib::UniqueFindHandle find(::FindFirstFileW(pattern.c_str(), &found));
    if (!find)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const uint64_t size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        if (skins && (name == L"Thumbs.db" || size == 0))
            continue;
        // The body is the fixed name field followed by the file's bytes, so the name field is
        // taken off the limit before the size is compared. A file over the limit is left out and
        // the others still go in.
        if (size > rec::kMaxBodyBytes - rec::kNameFieldBytes) {
            AddLog(LOG_ERROR, L"[CRecord] %s is too large to record (%llu bytes)", name.c_str(), size);
            continue;
        }
        std::vector<uint8_t> body;
        try {
            body.assign(rec::kNameFieldBytes + static_cast<size_t>(size), 0);
        } catch (const std::bad_alloc &) {
            AddLog(LOG_ERROR, L"[CRecord] no memory for %s", name.c_str());
            return;
        }
        // The field holds half as many UTF-16 units as bytes. The rest of it stays zero from the
        // assign above.
        wire::StoreUtf16Field(body.data(), rec::kNameFieldBytes / 2, U16(name));
        RecordFileHandle in;
        // The size comes from the listing, so a file that has become shorter since then is skipped
        // and not recorded with a tail of zeros.
        if (!in.OpenRead(folder + L"\\" + name) || in.Read(body.data() + rec::kNameFieldBytes, size) != size)
            continue;
        // A skin counts only once it has been appended, so the count matches what the file holds;
        // agenda documents are not counted.
        if (writer.AppendAttachment(code, body.data(), body.size()) == rec::kRecordDone && skins)
            writer.CountSkin();
    } while (::FindNextFileW(find.Get(), &found));
}

uint32_t CRecord::WriteRecord(const void *body, int length, WORD code, BOOL keyFlag) {
    if (length < 0)
        return rec::kRecordFailure;
    // The flag is tested under the lock. StopRecord clears it under the same lock before it
    // finishes the file, so no record can be appended behind the closing one.
    classlib::ScopedLock lock(writerLock);
    if (!recording)
        return rec::kRecordFailure;
    return writer.Append(code, static_cast<const uint8_t *>(body), static_cast<size_t>(length), keyFlag != 0,
                         tickSource());
}

BOOL CRecord::StartVideoRecording(LPCWSTR path, int mode) {
    if (!path || !*path)
        return FALSE;
    // One video recorder at a time: a second (the server's MP4 writer may be running) is refused.
    if (videoRecording) {
        AddLog(LOG_ERROR, L"[CRecord::StartVideoRecording] %s (mode %d) refused: a video recording runs",
               path, mode);
        return FALSE;
    }
    IVideoRecordHost *host = VideoRecordHost();
    IVideoRecordHost::Setup setup;
    if (!host || !host->GetVideoRecordSetup(setup)) {
        AddLog(LOG_ERROR, L"[CRecord::StartVideoRecording] no room frame to record");
        return FALSE;
    }
    // The event window is the main window, the only handler of WM_RECORD_EVENT; the capture
    // window is the room frame whatever the area.
    BOOL started = FALSE;
    if (mode == 1) {
        auto wmv = std::make_unique<CScreenRecorder>();
        started = wmv->Start(path, setup.captureWindow, setup.eventWindow, setup.quality, setup.width,
                             setup.height, setup.x, setup.y, setup.area, speedExponent);
        // The recorder is started while still local and stored afterwards, so the lock is not held
        // during Start and QueueRecordAudio sees no recorder that is still starting.
        classlib::ScopedLock lock(recorderLock);
        wmvRecorder = std::move(wmv);
    } else {
        auto mp4 = std::make_unique<CMP4File>(Mp4RecordOwner());
        started = mp4->Start(path, setup.captureWindow, setup.eventWindow, setup.quality, setup.width,
                             setup.height, setup.x, setup.y, setup.area, speedExponent);
        classlib::ScopedLock lock(recorderLock);
        mp4Recorder = std::move(mp4);
    }
    videoArea = setup.area;
    serverMp4Writer = mode != 1 && IsServerMp4Recording();
    // Set even when Start failed: the StopVideoRecording below then finds the flag set, destroys
    // the stored recorder and clears the voice flag as for a normal stop.
    videoRecording = true;
    if (!started) {
        AddLog(LOG_ERROR, L"[CRecord::StartVideoRecording] %s (mode %d) did not start", path, mode);
        StopVideoRecording();
        return FALSE;
    }
    host->SetVoiceRecordFlag(TRUE);
    return TRUE;
}

void CRecord::StopVideoRecording() {
    // The exchange lets just one caller see TRUE, so the voice flag is taken back once for each
    // recording. With none running, the rest of the method does nothing that matters, and the
    // destructor can call it at any time.
    const bool was = videoRecording.exchange(false);
    serverMp4Writer = false;
    std::unique_ptr<CScreenRecorder> wmv;
    std::unique_ptr<CMP4File> mp4;
    {
        classlib::ScopedLock lock(recorderLock);
        wmv = std::move(wmvRecorder);
        mp4 = std::move(mp4Recorder);
    }
    if (IVideoRecordHost *host = VideoRecordHost(); was && host)
        host->SetVoiceRecordFlag(FALSE);
    // Deleted outside the lock: an MP4 recorder's last upload and finish run in its destructor.
    wmv.reset();
    mp4.reset();
}

BOOL CRecord::IsServerMp4Recording() {
    IVideoRecordHost *host = VideoRecordHost();
    return host ? host->IsServerMp4Recording() : FALSE;
}

void CRecord::QueueRecordAudio(WORD channel, const void *pcm, UINT length) {
    // A cheap way out without the lock when nothing is recorded. The lock below then keeps the
    // recorder alive during the call, as StopVideoRecording must take it to remove the pointers.
    if (!videoRecording)
        return;
    classlib::ScopedLock lock(recorderLock);
    if (wmvRecorder)
        wmvRecorder->QueueAudio(channel, pcm, length);
    if (mp4Recorder)
        mp4Recorder->QueueAudio(channel, pcm, length);
}

BOOL CRecord::StopRecord(WORD reason) {
    // With no conference recording under way, a stop request ends a video recording, except while
    // the server's MP4 recording runs. In that case the call falls through and returns FALSE.
    if (!recording && videoRecording && !IsServerMp4Recording()) {
        StopVideoRecording();
        return TRUE;
    }
    if (!recording)
        return FALSE;
    // The thread is told to end and waited for before writerLock is taken, so it can still get the
    // lock if it needs it to finish. A normal stop waits as long as it takes, any other reason
    // five seconds.
    recordThreadRunning = false;
    if (recordThread) {
        ::WaitForSingleObject(recordThread.Get(), reason == rec::kRecordDone ? INFINITE : 5000);
        recordThread.Reset();
    }
    classlib::ScopedLock lock(writerLock);
    recording = false;
    // The closing record must be written before the index is copied, because it is still part of
    // the data that the index follows.
    if (writer.Finish(static_cast<uint32_t>(std::time(nullptr)), tickSource()) != rec::kRecordDone) {
        AddLog(LOG_ERROR, L"[CRecord] the closing record could not be written");
        CloseRecordFiles();
        return FALSE;
    }
    // The index follows the data in blocks of 10240 bytes.
    bool copied = indexFile.Seek(0) && recordFile.Seek(writer.IndexOffset());
    uint8_t block[10240];
    // Ends when a read gives 0 bytes or a write fails. An index of 25000 bytes is copied as 10240,
    // 10240 and 4520.
    for (size_t got; copied && (got = indexFile.Read(block, sizeof block)) > 0;)
        copied = recordFile.Write(block, got);
    if (!copied)
        AddLog(LOG_ERROR, L"[CRecord] the index could not be appended (error %lu)", ::GetLastError());
    CloseRecordFiles();
    return TRUE;
}

void CRecord::CloseRecordFiles() {
    recordFile.Close();
    indexFile.Close(); // deletes it
    if (!indexPath.empty())
        ::DeleteFileW(indexPath.c_str());
    // With the path cleared, a second call, such as the destructor's after a StopRecord, has
    // nothing left to delete.
    indexPath.clear();
}

// ---------------------------------------------------------------------------------------------
// Playback

uint32_t CRecord::OpenPlayFile(LPCWSTR path) {
    if (!path || !*path)
        return 0;
    fileProductName.clear();
    // Stops the timer and waits out a running tick first; only then may the reader's state and the
    // file handle under it be replaced.
    StopPlayback(FALSE);
    Close();
    playFile.Close();
    if (!playFile.OpenRead(path)) {
        AddLog(LOG_ERROR, L"[CRecord] cannot open %s (error %lu)", path, ::GetLastError());
        return rec::kPlayCannotOpen;
    }
    const uint32_t opened = Open(playFile);
    if (opened != rec::kRecordDone) {
        AddLog(LOG_ERROR, L"[CRecord] %s refused: %lu", path, static_cast<unsigned long>(opened));
        playFile.Close();
        return opened;
    }
    playPath = path;
    OnPlayStart(Head().startTime, Head().endTime);
    currentPlayTime = 0;
    // The result is StartPlayback's: 1 when playing, 0 on a failure, or the code of the product
    // check that refused the file.
    return StartPlayback(TRUE);
}

void CRecord::LoadBoardFromRecord() {
    if (!IsOpen())
        return;
    // A backward seek reloads the agenda in the middle of the file: its place is kept.
    const uint64_t at = playFile.Position();
    const bool pending = headerPending;
    const rec::DataHeader header = current;
    const uint32_t headerAt = headerPosition, next = nextPlayPosition, playTime = currentPlayTime;
    playConfCode.clear();
    // The agenda documents go to the board's folder under bare names only.
    const std::wstring agenda = GetAgendaFolder();
    bool first = true;
    ReadAgendaAttachments([&](const rec::Attachment &a) {
        const std::wstring name = W(a.name);
        if (!IsPlainFileName(name)) {
            AddLog(LOG_ERROR, L"[CRecord] agenda attachment skipped: unusable name \"%s\"", name.c_str());
            return;
        }
        ::CreateDirectoryW(agenda.substr(0, agenda.find_last_of(L'\\')).c_str(), nullptr);
        ::CreateDirectoryW(agenda.c_str(), nullptr);
        if (!WriteWholeFile(agenda + L"\\" + name, a.data, a.size))
            AddLog(LOG_ERROR, L"[CRecord] cannot write %s (error %lu)", name.c_str(), ::GetLastError());
        // The conference code is the first document's name without its last four characters:
        // "1234.abc" gives 1234. A name refused above returns before first is cleared, so the next
        // usable one supplies the code.
        if (first && name.size() > 4) {
            const std::wstring code = name.substr(0, name.size() - 4);
            if (wire::body::IsPlainFilePrefix(U16(code)))
                playConfCode = code;
            else
                AddLog(LOG_ERROR, L"[CRecord] agenda name gives no usable conference code: %s", name.c_str());
        }
        first = false;
    });
    OnBoardRecordInfo(playConfCode, Head().version >= rec::kFirstUnicodeVersion ? TRUE : FALSE);
    // A position beyond the head means that playback was under way, and its place is restored.
    // Otherwise the file is left where the attachment reading ended.
    if (at > rec::HeadSize(Head().version)) {
        playFile.Seek(at);
        headerPending = pending;
        current = header;
        headerPosition = headerAt;
        nextPlayPosition = next;
        currentPlayTime = playTime;
    }
}

uint32_t CRecord::WallTime() const {
    return rec::WallTime(tickSource(), playStartTick, pausedTotal);
}

uint32_t CRecord::StartPlayback(BOOL reload) {
    if (!IsOpen())
        return 0;
    playing = true;
    paused = false;
    // Only a newly opened file takes this branch. Resuming and restarting the timer skip it and go
    // on from the current place and clock.
    if (reload) {
        scale.Reset();
        headerPending = true;
        OnPlaybackReload();
        IConnectionHost *host = RecordHost();
        LoadBoardFromRecord();
        const std::wstring program = host ? host->GetProgramFolder() : std::wstring();
        // Stays empty when the program folder is unknown. Without that check the path would be
        // "/skinplay" at the root of the current drive, and DeleteTree would run there. The folder
        // is cleared even when the new file has no skins, so those of the file played before do
        // not remain.
        const std::wstring skinPlay = program.empty() ? std::wstring() : program + L"/skinplay";
        if (!skinPlay.empty())
            DeleteTree(skinPlay);
        if (!skinPlay.empty() && Head().version >= 5381 && Head().skinCount > 0) {
            ::CreateDirectoryW(skinPlay.c_str(), nullptr);
            ReadSkinAttachments([&](const rec::Attachment &a) {
                const std::wstring name = W(a.name);
                if (!IsPlainFileName(name)) {
                    AddLog(LOG_ERROR, L"[CRecord] skin attachment skipped: unusable name \"%s\"",
                           name.c_str());
                    return;
                }
                WriteWholeFile(skinPlay + L"\\" + name, a.data, a.size);
            });
        }
        std::u16string name;
        const uint32_t product = CheckProduct(U16(host ? host->GetAppName() : std::wstring()), name);
        // Kept only as a bare program name: the player may start "<name>.exe" from its folder.
        const std::wstring kept = W(name);
        fileProductName = kept.size() <= 32 && IsPlainFileName(kept) ? kept : std::wstring();
        if (product != 1) {
            playing = false;
            return product;
        }
        if (!PlayUntil(0, true))
            return 0;
        // The clock starts only after the loading and the records for time 0, so the time spent
        // unpacking does not count as play time.
        playStartTick = tickSource();
        pausedTotal = 0;
    }
    // Plays what is already due on this thread before a timer exists, so no tick can read the file
    // at the same time.
    if (!PlayUntil(WallTime(), false))
        return 0;
    KillPlaybackTimer();
    // Must be cleared before timeSetEvent, since a tick that finds it set does nothing, and after
    // KillPlaybackTimer, which sets it. The period is taken from the speed at this moment.
    timerKilled = false;
    const UINT id = ::timeSetEvent(rec::TimerPeriodMs(speedExponent), 20, &CRecord::OnPlaybackTimer,
                                   reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    if (id == 0) {
        AddLog(LOG_ERROR, L"[CRecord] the playback timer could not be started");
        return 0;
    }
    timerId = id;
    return 1;
}

void CALLBACK CRecord::OnPlaybackTimer(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    reinterpret_cast<CRecord *>(user)->Tick();
}

void CRecord::Tick() {
    // Counted before the flag is read, while KillPlaybackTimer sets the flag before it reads the
    // count. So either the tick sees the flag and reads nothing, or the killer sees the tick and
    // waits for it.
    ++ticksRunning;
    // A tick that comes after the timer was killed reads nothing.
    if (!timerKilled) {
        const uint32_t t = scale.Scale(WallTime(), speedExponent);
        OnPlayTime(t);
        if (!PlayUntil(t, false)) {
            // StopPlayback clears this flag before it waits for the tick, so a read that fails
            // during a stop is not reported as a playback failure.
            if (playing)
                OnPlayEvent(rec::kPlayTimerFailed);
            playing = false;
            paused = false;
            // The periodic timer would go on firing into a playback that ended.
            KillTimerFromTick();
        }
    }
    --ticksRunning;
}

void CRecord::KillPlaybackTimer() {
    // The exchange hands the id to one caller only, so a timer is not killed twice when a tick and
    // another thread end it together.
    const UINT id = timerId.exchange(0);
    timerKilled = true;
    if (id)
        ::timeKillEvent(id);
    // Wait out a tick under way; its SendMessage to this thread is let through meanwhile, and
    // no posted message is taken from the queue.
    while (ticksRunning > 0) {
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_SENDMESSAGE);
    }
}

void CRecord::KillTimerFromTick() {
    // On the timer's own thread: kill it without waiting for the tick under way (this one).
    const UINT id = timerId.exchange(0);
    // Calling KillPlaybackTimer here would never return: it waits for ticksRunning to reach 0, and
    // the calling tick is itself counted.
    timerKilled = true;
    if (id)
        ::timeKillEvent(id);
}

void CRecord::OnStopped(bool) {
    // Stopped from a tick (end of the data).
    KillTimerFromTick();
    StopVoicePlayback();
}

BOOL CRecord::PausePlayback(BOOL pause, BOOL force) {
    if (!playing)
        return FALSE;
    // Asking for the state already in force is refused, unless forced. Force leaves the paused
    // flag and the pause tick alone, so a forced pause only halts the timer and the voice.
    if (paused == (pause != 0) && !force)
        return FALSE;
    if (!force)
        paused = pause != 0;
    if (pause) {
        // Taken before the timer is killed, so the time spent waiting for a tick counts as part of
        // the pause.
        if (!force)
            pauseTick = tickSource();
        KillPlaybackTimer();
        StopVoicePlayback();
        return TRUE;
    }
    if (force) {
        pausedTotal = 0;
        // Sets the start back so that the clock stands at the seek target: at tick 90000 with a
        // target of 30000, the start becomes 60000. Earlier pauses are dropped because the new
        // start already allows for them.
        playStartTick = tickSource() - seekTarget;
    } else {
        // Adds the length of this pause, which the play clock leaves out: paused at tick 50000 and
        // resumed at 62000 adds 12000.
        pausedTotal += tickSource() - pauseTick;
    }
    return StartPlayback(FALSE) == 1;
}

// A running timer keeps the period it was created with, so a changed speed takes effect only
// through a new timer. The file's place and the clock are kept.
uint32_t CRecord::RestartPlaybackTimer() {
    KillPlaybackTimer();
    StopVoicePlayback();
    return StartPlayback(FALSE);
}

void CRecord::SeekPlaybackTo(BOOL forward, DWORD seconds) {
    // The scaling starts afresh before the seek, as it does when a file is loaded.
    scale.Reset();
    SeekTo(forward != 0, seconds);
}

BOOL CRecord::StopPlayback(BOOL closeFile) {
    // A conversion recording this playback ends with it (user-interface thread).
    if (IVideoRecordHost *host = VideoRecordHost())
        host->OnPlaybackEnded();
    playing = false;
    paused = false;
    // Returns only when no tick is running. Closing the reader and the file before this point
    // would take them away from a tick that is still reading.
    KillPlaybackTimer();
    StopVoicePlayback();
    // OpenPlayFile passes FALSE and closes both itself; the destructor passes TRUE.
    if (closeFile) {
        Close();
        playFile.Close();
    }
    return TRUE;
}
