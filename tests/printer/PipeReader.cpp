/*
 * Collects what a pipe server sends, on a background thread that starts in the constructor, and
 * tells which user the test runs as. Each round of Run opens one connection, notes the allowing
 * DACL entries if it has none yet, reads once and closes. The thread writes the result members
 * without a lock, so a test calls Join before it looks at them.
 */
#include "PipeReader.h"

#include "printer/PrintJobRecord.h"

#include <aclapi.h>
#include <sddl.h>

namespace printertest {
namespace {

std::wstring SidText(PSID sid) {
    wchar_t *text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text))
        return L"?";
    std::wstring result = text;
    ::LocalFree(text);
    return result;
}

std::vector<PipeReader::Reader> AllowedReaders(HANDLE pipe) {
    std::vector<PipeReader::Reader> readers;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                          &descriptor) != ERROR_SUCCESS)
        return readers;
    // dacl points into descriptor, which is therefore freed only after the loop. A null DACL gives
    // an empty list.
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void *ace = nullptr;
        if (::GetAce(dacl, i, &ace) && static_cast<ACE_HEADER *>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            auto *allowed = static_cast<ACCESS_ALLOWED_ACE *>(ace);
            readers.push_back({SidText(&allowed->SidStart), allowed->Mask});
        }
    }
    ::LocalFree(descriptor);
    return readers;
}

} // namespace

// The thread starts at once and uses the other members, so it has to stay the last member
// declared.
PipeReader::PipeReader(size_t wanted, DWORD timeoutMs, DWORD readDelayMs, DWORD startDelayMs)
    : thread([this, wanted, timeoutMs, readDelayMs, startDelayMs] {
          Run(wanted, timeoutMs, readDelayMs, startDelayMs);
      }) {}

PipeReader::~PipeReader() {
    Join();
}

void PipeReader::Join() {
    if (thread.joinable())
        thread.join();
}

void PipeReader::Run(size_t wanted, DWORD timeoutMs, DWORD readDelayMs, DWORD startDelayMs) {
    // Taken before the start delay, which therefore counts against timeoutMs: 1000 with a delay of
    // 400 leaves 600 ms for reading.
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    ::Sleep(startDelayMs);
    while (records.size() < wanted && ::GetTickCount64() < end) {
        const HANDLE pipe = ::CreateFileW(printjob::kPipeName, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) {
            ::Sleep(5);
            continue;
        }
        if (readers.empty())
            readers = AllowedReaders(pipe);
        if (readDelayMs)
            ::Sleep(readDelayMs);
        std::vector<BYTE> buffer(printjob::kReadBufferBytes, 0);
        DWORD read = 0;
        // A failed or empty read is counted, and the loop goes on with a new connection.
        if (::ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read > 0) {
            buffer.resize(read);
            records.push_back(buffer);
        } else {
            ++failedReads;
        }
        ::CloseHandle(pipe);
    }
}

std::wstring CurrentUserSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return L"";
    // Holds TOKEN_USER and, behind it, the SID it points to, which takes at most 68 bytes.
    BYTE buffer[256];
    DWORD bytes = 0;
    std::wstring sid;
    if (::GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &bytes))
        sid = SidText(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid);
    ::CloseHandle(token);
    return sid;
}

std::string CurrentUserName() {
    char name[256] = {};
    DWORD units = sizeof(name);
    return ::GetUserNameA(name, &units) ? name : "";
}

} // namespace printertest
