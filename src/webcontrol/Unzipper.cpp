/*
 * Walks a zip archive with minizip's cursor and writes its entries below a folder. The constructor
 * opens the archive and derives the default target; UnzipTo then alternates UnzipFile with
 * GotoNextFile, both acting on the one current entry that minizip keeps. UnzipFile gets the
 * entry's facts from GetFileInfo, has the name checked, and only then creates folders and a file
 * for it. The entry and byte counters are members, so the limits span entries; UnzipTo resets
 * them.
 */
#include "Unzipper.h"

#include "Utf16Text.h"
#include "classlib/Format.h"
#include "classlib/Unique.h"
#include "webcontrol/wire/InstallText.h"

// unzip.h first: iowin32.h uses what it declares.
#include <unzip.h>
#include <iowin32.h>

#include <cstdarg>
#include <vector>

namespace webctl {

namespace {

constexpr DWORD kChunk = 20480;
constexpr uLong kNameBytes = 1024;
constexpr uLong kCommentBytes = 512;
// Bit 11 of an entry's flags, by which the zip format marks its name and comment as UTF-8.
constexpr uLong kUtf8NameFlag = 1u << 11;

unzFile Zip(void *archive) {
    return static_cast<unzFile>(archive);
}

std::wstring Decode(const char *bytes, size_t size, bool utf8) {
    if (size == 0)
        return {};
    // An unmarked entry is read in the system's ANSI code page, so its name can come out
    // differently on another machine.
    const UINT page = utf8 ? CP_UTF8 : CP_ACP;
    // This first call only measures. The size is passed explicitly, so no terminating null is
    // counted and the string holds exactly n units.
    const int n = ::MultiByteToWideChar(page, 0, bytes, static_cast<int>(size), nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring text(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(page, 0, bytes, static_cast<int>(size), text.data(), n);
    return text;
}

const wchar_t *FaultText(webwire::EntryNameFault fault) {
    switch (fault) {
    case webwire::EntryNameFault::Empty:
        return L"an empty name";
    case webwire::EntryNameFault::Absolute:
        return L"an absolute path";
    case webwire::EntryNameFault::Drive:
        return L"a drive or ':'";
    case webwire::EntryNameFault::Parent:
        return L"a \"..\" component";
    case webwire::EntryNameFault::BadComponent:
        return L"an empty, reserved or device component";
    case webwire::EntryNameFault::TrailingDotOrSpace:
        return L"a trailing dot or space";
    case webwire::EntryNameFault::TooLong:
        return L"a name too long";
    default:
        return L"no fault";
    }
}

} // namespace

CUnzipper::CUnzipper(const std::wstring &path, LogFn logFn, UnzipLimits limitsIn)
    : archivePath(path), log(std::move(logFn)), limits(limitsIn) {
    Log(LOG_DEBUG, L"unzOpen ================================== 1");
    zlib_filefunc64_def functions = {};
    // These functions take the file name as UTF-16, which is why the wide path can be handed to
    // unzOpen2_64 as it is.
    fill_win32_filefunc64W(&functions);
    archive = unzOpen2_64(archivePath.c_str(), &functions);
    Log(LOG_DEBUG, L"unzOpen ================================== 2");
    if (!archive) {
        Log(LOG_ERROR, L"[CUnzipper] \"%s\" cannot be read as a zip archive", archivePath.c_str());
        return;
    }
    Log(LOG_DEBUG, L"unzOpen ================================== 4");
    const size_t dot = archivePath.rfind(L'.');
    const size_t slash = archivePath.rfind(L'\\');
    // A dot counts only in the last component: C:\pkg\blue.zip gives C:\pkg\blue, while
    // C:\pkg.v2\blue keeps its whole path because its last dot lies before the last backslash.
    outputFolder = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)
                       ? archivePath.substr(0, dot)
                       : archivePath;
    Log(LOG_DEBUG, L"unzOpen ================================== 5");
    Log(LOG_DEBUG, L"unzOpen ================================== 6");
}

CUnzipper::~CUnzipper() {
    if (archive) {
        unzCloseCurrentFile(Zip(archive));
        unzClose(Zip(archive));
    }
}

void CUnzipper::Log(LogLevel level, const wchar_t *format, ...) const {
    va_list args;
    va_start(args, format);
    LogFormatted(log, level, format, args);
    va_end(args);
}

BOOL CUnzipper::CreateFolder(const std::wstring &folder) {
    if (folder.empty())
        return FALSE;
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    // An existing path ends the recursion: a folder is success, a file of that name is failure.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const size_t slash = folder.rfind(L'\\');
    // CreateDirectoryW makes one level only, so parents come first. For D:\a\b on an empty drive
    // the calls go down to D:, which exists, and then make D:\a and D:\a\b on the way back.
    if (slash != std::wstring::npos && slash > 0 && !CreateFolder(folder.substr(0, slash)))
        return FALSE;
    // The folder may have appeared since the test above. A path with a trailing backslash also
    // ends here, as the call for its parent has already made the same folder.
    return ::CreateDirectoryW(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

BOOL CUnzipper::GotoFirstFile() {
    return archive && unzGoToFirstFile(Zip(archive)) == UNZ_OK;
}

BOOL CUnzipper::GotoNextFile() {
    return archive && unzGoToNextFile(Zip(archive)) == UNZ_OK;
}

BOOL CUnzipper::GetFileInfo(UnzipFileInfo &info) {
    if (!archive)
        return FALSE;
    unz_file_info64 raw = {};
    // One byte more than minizip is told of, so both buffers end in a null even when filled.
    std::vector<char> name(kNameBytes + 1, '\0');
    std::vector<char> comment(kCommentBytes + 1, '\0');
    if (unzGetCurrentFileInfo64(Zip(archive), &raw, name.data(), kNameBytes, nullptr, 0, comment.data(),
                                kCommentBytes) != UNZ_OK)
        return FALSE;
    // size_filename is the stored length, not the copied one. A name of 1023 bytes passes; from
    // 1024 on it is refused instead of being used cut short.
    if (raw.size_filename >= kNameBytes) {
        Log(LOG_ERROR, L"[CUnzipper] an entry name of %lu bytes is too long", raw.size_filename);
        return FALSE;
    }
    const bool utf8 = (raw.flag & kUtf8NameFlag) != 0;
    info.name = Decode(name.data(), raw.size_filename, utf8);
    for (wchar_t &c : info.name)
        if (c == L'/')
            c = L'\\';
    // A comment, unlike a name, is merely cut to the 512 bytes that were copied.
    info.comment = Decode(
        comment.data(), raw.size_file_comment < kCommentBytes ? raw.size_file_comment : kCommentBytes, utf8);
    info.version = raw.version;
    info.versionNeeded = raw.version_needed;
    info.flags = raw.flag;
    info.compressionMethod = raw.compression_method;
    info.dosDate = raw.dosDate;
    info.crc = raw.crc;
    info.compressedSize = raw.compressed_size;
    info.uncompressedSize = raw.uncompressed_size;
    info.internalAttributes = raw.internal_fa;
    info.externalAttributes = raw.external_fa;
    // Zip marks a folder entry by a trailing slash, which the loop above has turned into a
    // backslash.
    info.isFolder = !info.name.empty() && info.name.back() == L'\\';
    return TRUE;
}

BOOL CUnzipper::UnzipTo(const std::wstring &folder) {
    if (!archive || folder.empty() || !CreateFolder(folder))
        return FALSE;
    unz_global_info64 global = {};
    if (unzGetGlobalInfo64(Zip(archive), &global) != UNZ_OK || global.number_entry == 0) {
        Log(LOG_ERROR, L"[CUnzipper] \"%s\" holds no entry", archivePath.c_str());
        return FALSE;
    }
    // This count is the archive's own statement, so it only allows an early refusal; UnzipFile
    // counts the entries it really meets.
    if (global.number_entry > limits.maxEntries) {
        Log(LOG_ERROR, L"[CUnzipper] \"%s\" holds %llu entries, more than %llu", archivePath.c_str(),
            static_cast<unsigned long long>(global.number_entry),
            static_cast<unsigned long long>(limits.maxEntries));
        return FALSE;
    }
    if (!GotoFirstFile())
        return FALSE;
    // Each run gets the full allowance. Separate UnzipFile calls do not reset the counters and go
    // on adding to them.
    entriesDone = 0;
    bytesWritten = 0;
    for (;;) {
        if (!UnzipFile(&folder))
            return FALSE;
        if (!GotoNextFile())
            return TRUE;
    }
}

BOOL CUnzipper::UnzipFile(const std::wstring *folderIn) {
    if (!archive)
        return FALSE;
    const std::wstring folder = folderIn ? *folderIn : outputFolder;
    if (++entriesDone > limits.maxEntries) {
        Log(LOG_ERROR, L"[CUnzipper] more than %llu entries",
            static_cast<unsigned long long>(limits.maxEntries));
        return FALSE;
    }
    if (!CreateFolder(folder))
        return FALSE;
    UnzipFileInfo info;
    if (!GetFileInfo(info))
        return FALSE;
    const webwire::EntryNameFault fault = webwire::CheckEntryName(U16(info.name));
    if (fault != webwire::EntryNameFault::None) {
        Log(LOG_ERROR, L"[CUnzipper] entry \"%s\" refused: %s", info.name.c_str(), FaultText(fault));
        return FALSE;
    }
    // A folder entry is checked and counted but writes nothing; folders are made when a file
    // inside them is extracted.
    if (info.isFolder)
        return TRUE;
    std::wstring target = folder;
    // back() needs a non-empty string, which holds because CreateFolder has already failed an
    // empty folder.
    if (target.back() != L'\\')
        target.push_back(L'\\');
    target += info.name;
    const size_t slash = target.rfind(L'\\');
    // The name may bring folders of its own: entry a\b.txt below D:\out needs D:\out\a first.
    if (!CreateFolder(target.substr(0, slash)))
        return FALSE;

    // An existing file is replaced, and since a failure below deletes the target, its earlier
    // content is then gone too. Share mode 0 keeps others from opening the file while it is
    // written.
    classlib::UniqueHandle file(::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        Log(LOG_ERROR, L"[CUnzipper] \"%s\" cannot be created (error %lu)", target.c_str(), ::GetLastError());
        return FALSE;
    }
    if (unzOpenCurrentFile(Zip(archive)) != UNZ_OK) {
        // Closed before the deletion, which would fail with a sharing violation while this handle
        // is open.
        file.Reset();
        ::DeleteFileW(target.c_str());
        return FALSE;
    }
    std::vector<char> buffer(kChunk);
    bool ok = true;
    for (;;) {
        const int got = unzReadCurrentFile(Zip(archive), buffer.data(), kChunk);
        if (got == 0)
            break;
        if (got < 0) {
            Log(LOG_ERROR, L"[CUnzipper] entry \"%s\" cannot be read (%d)", info.name.c_str(), got);
            ok = false;
            break;
        }
        // Counts the bytes really unpacked, not the size the archive states. bytesWritten never
        // passes the limit, so the subtraction cannot wrap. With a limit of 100 and 90 written, a
        // chunk of 10 passes and one of 11 fails before it is written.
        if (static_cast<uint64_t>(got) > limits.maxTotalBytes - bytesWritten) {
            Log(LOG_ERROR, L"[CUnzipper] the package unpacks to more than %llu bytes",
                static_cast<unsigned long long>(limits.maxTotalBytes));
            ok = false;
            break;
        }
        DWORD written = 0;
        if (!::WriteFile(file.Get(), buffer.data(), static_cast<DWORD>(got), &written, nullptr) ||
            written != static_cast<DWORD>(got)) {
            Log(LOG_ERROR, L"[CUnzipper] \"%s\" cannot be written (error %lu)", target.c_str(),
                ::GetLastError());
            ok = false;
            break;
        }
        bytesWritten += written;
    }
    // The CRC is checked when the whole entry has been read.
    const int closed = unzCloseCurrentFile(Zip(archive));
    // After an earlier failure the reason is already logged, so the result of closing is not
    // reported as well.
    if (ok && closed != UNZ_OK) {
        Log(LOG_ERROR, L"[CUnzipper] entry \"%s\" is damaged (%s)", info.name.c_str(),
            closed == UNZ_CRCERROR ? L"bad CRC" : L"read error");
        ok = false;
    }
    if (ok) {
        FILETIME local = {}, stamp = {};
        // Zip keeps local time, while SetFileTime wants UTC. A date that does not convert leaves
        // the file with its present times and does not fail the entry.
        if (::DosDateTimeToFileTime(HIWORD(info.dosDate), LOWORD(info.dosDate), &local) &&
            ::LocalFileTimeToFileTime(&local, &stamp))
            ::SetFileTime(file.Get(), &stamp, nullptr, &stamp);
    }
    file.Reset();
    if (!ok)
        ::DeleteFileW(target.c_str());
    return ok ? TRUE : FALSE;
}

} // namespace webctl
