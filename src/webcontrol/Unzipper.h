// `CUnzipper`: unpacks a skin package (a zip archive) into a folder, keeping its folder
// structure and its entries' times, over minizip's reader with UTF-16 paths.
//
// A package comes from a download, so its entry names are checked before anything is written:
// a name that would leave the target (absolute, a drive or ':', "..", a device name, a trailing
// dot or space) fails the entry. The entry count and the bytes written are capped, and an
// entry whose CRC does not match fails and leaves no file behind.
// Thread: any one thread at a time (the installer's worker).
#pragma once

#include "ControlServices.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace webctl {

// The current entry, as the archive stores it.
struct UnzipFileInfo {
    std::wstring name; // every '/' turned into '\'
    std::wstring comment;
    uint32_t version = 0;
    uint32_t versionNeeded = 0;
    uint32_t flags = 0;
    uint32_t compressionMethod = 0;
    uint32_t dosDate = 0; // date in the high 16 bits, time in the low
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint32_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    bool isFolder = false;
};

struct UnzipLimits {
    uint64_t maxEntries = 10000;
    uint64_t maxTotalBytes = 512ull * 1024 * 1024;
};

class CUnzipper {
public:
    // Opens the archive; IsOpen() tells whether it could be read as one.
    explicit CUnzipper(const std::wstring &archivePath, LogFn log = {}, UnzipLimits limits = {});
    virtual ~CUnzipper();
    CUnzipper(const CUnzipper &) = delete;
    CUnzipper &operator=(const CUnzipper &) = delete;

    bool IsOpen() const { return archive != nullptr; }
    // The archive's path up to its last '.': the target when none is given.
    const std::wstring &OutputFolder() const { return outputFolder; }

    // Extracts every entry below the folder; FALSE at the first entry that fails, or when the
    // archive holds no entry.
    BOOL UnzipTo(const std::wstring &folder);
    // Extracts the current entry below the folder (null: the output folder).
    BOOL UnzipFile(const std::wstring *folder = nullptr);
    BOOL GetFileInfo(UnzipFileInfo &info);
    BOOL GotoFirstFile();
    // FALSE at the end of the archive.
    BOOL GotoNextFile();
    // Creates the folder and its parents; an existing folder is success.
    static BOOL CreateFolder(const std::wstring &folder);

private:
    void Log(LogLevel level, const wchar_t *format, ...) const;

    void *archive = nullptr; // minizip's unzFile
    std::wstring archivePath;
    std::wstring outputFolder;
    LogFn log;
    UnzipLimits limits;
    uint64_t entriesDone = 0;
    uint64_t bytesWritten = 0;
};

} // namespace webctl
