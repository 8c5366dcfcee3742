/*
 * Keeps and words errors for the object model, works out where a library is to be loaded from, and
 * frees media types. FromHResult turns a code into text, falling back from the COM description to
 * the system's message and then to a line of its own. SetErrorInfo stores finished text in
 * process-heap memory that its object owns.
 */
#include "BLCUtil.h"

#include "classlib/Format.h"

#include <cstdarg>
#include <cwchar>

CBLObjectImpl::~CBLObjectImpl() {
    if (lastErrorText)
        ::HeapFree(::GetProcessHeap(), 0, lastErrorText);
}

// The arguments must not point into this object's earlier text, which is freed before they are
// read. If the allocation fails, the code is still recorded but the text is NULL.
BOOL CBLObjectImpl::SetErrorInfo(HRESULT code, const wchar_t *sourceFile, int sourceLine,
                                 const wchar_t *format, ...) {
    lastError = code;
    if (code == 0)
        return TRUE;
    if (lastErrorText) {
        ::HeapFree(::GetProcessHeap(), 0, lastErrorText);
        lastErrorText = nullptr;
    }
    static const wchar_t kPrefix[] = L"0x%08x at %s:%d, ";
    std::wstring message;
    if (format) {
        va_list args;
        va_start(args, format);
        message = classlib::FormatV(format, args);
        va_end(args);
    }
    // kPrefix has 17 units, which makes 336 besides the message. A prefix of up to 335 leaves the
    // message whole; a longer source path costs characters at the message's end.
    const size_t units = std::wcslen(kPrefix) + 279 + message.size() + 40;
    auto *text =
        static_cast<wchar_t *>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, units * sizeof(wchar_t)));
    if (!text)
        return FALSE;
    const std::wstring prefix =
        classlib::Format(kPrefix, static_cast<unsigned>(code), sourceFile ? sourceFile : L"", sourceLine);
    // Both parts are cut to the space there is; the last unit always stays the terminator.
    const size_t prefixUnits = prefix.size() < units - 1 ? prefix.size() : units - 1;
    std::wmemcpy(text, prefix.data(), prefixUnits);
    const size_t room = units - 1 - prefixUnits;
    std::wmemcpy(text + prefixUnits, message.data(), message.size() < room ? message.size() : room);
    lastErrorText = text;
    return FALSE;
}

void CBLErrorText::FromHResult(HRESULT hr, IErrorInfo *errorInfo) {
    code = hr;
    holder.Reset();
    text = nullptr;
    if (errorInfo) {
        errorInfo->AddRef();
        BSTR description = nullptr;
        // An empty description counts as none, but its BSTR must still be freed, as the holder did
        // not take it.
        if (SUCCEEDED(errorInfo->GetDescription(&description)) && description && *description) {
            holder.Reset(description);
        } else if (description) {
            ::SysFreeString(description);
        }
        errorInfo->Release();
    }
    if (!holder.Get()) {
        std::wstring message;
        wchar_t *system = nullptr;
        // With ALLOCATE_BUFFER the function stores its own buffer's address in system, hence the
        // cast and the LocalFree. IGNORE_INSERTS leaves %1 marks alone, since no arguments are
        // passed.
        const DWORD n = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, static_cast<DWORD>(hr), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
            reinterpret_cast<LPWSTR>(&system), 0, nullptr);
        if (n && system) {
            message.assign(system, n);
            // The system's texts end in a line break.
            while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r'))
                message.pop_back();
        }
        if (system)
            ::LocalFree(system);
        if (message.empty()) {
            // 0x80040205, for example, gives "IDispatch error #5".
            const unsigned long value = static_cast<unsigned long>(hr);
            // Codes the dispatch layer makes from its own error numbers.
            if (value >= 0x80040200ul && value <= 0x8004FFFFul)
                message = classlib::Format(L"IDispatch error #%d", static_cast<int>(value - 0x80040200ul));
            else
                message = classlib::Format(L"Unknown error 0x%0lX", value);
        }
        holder.Reset(::SysAllocStringLen(message.data(), static_cast<UINT>(message.size())));
    }
    // Points into the holder, and is NULL if the BSTR could not be allocated.
    text = holder.Get();
}

// What the structure points to goes first, as those pointers are lost with it. Clearing mediaType
// makes a second call do nothing.
void AmMediaTypePtr::Free() {
    if (!mediaType)
        return;
    if (mediaType->cbFormat != 0 && mediaType->pbFormat)
        ::CoTaskMemFree(mediaType->pbFormat);
    if (mediaType->pUnk)
        mediaType->pUnk->Release();
    ::CoTaskMemFree(mediaType);
    mediaType = nullptr;
}

HRESULT CBLErrorText::HResultOf(DWORD error) {
    // Read as signed, a value with the top bit set is negative and passes as an HRESULT already
    // made; 126 becomes 0x8007007E.
    const auto value = static_cast<LONG>(error);
    if (value <= 0)
        return static_cast<HRESULT>(value);
    return static_cast<HRESULT>(0x80070000ul | (error & 0xFFFFul));
}

HRESULT CBLErrorText::FromLastError() {
    // Read first, because the text lookup may change the thread's last error.
    const DWORD error = ::GetLastError();
    const HRESULT hr = HResultOf(error);
    FromHResult(hr, nullptr);
    ::SetLastError(error);
    return hr;
}

std::wstring BLProgramFolderPath(const wchar_t *library) {
    const std::wstring name = library ? library : L"";
    // Only a full path (a drive and a backslash, or a UNC path) is taken as given; anything relative
    // would be found through the current folder.
    const bool drive = name.size() >= 3 && name[1] == L':' && (name[2] == L'\\' || name[2] == L'/');
    const bool unc = name.size() >= 2 && name[0] == L'\\' && name[1] == L'\\';
    if (drive || unc)
        return name.size() < MAX_PATH ? name : std::wstring();
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (n == 0)
            return {};
        // A result equal to the buffer size means the path was cut, so the buffer doubles, from
        // 260 to 520 and on, until the whole path fits.
        if (n < program.size()) {
            program.resize(n);
            break;
        }
        program.resize(program.size() * 2);
    }
    const size_t slash = program.find_last_of(L"\\/");
    // The slash stays in the folder part; a NULL library gives the folder alone.
    const std::wstring path = program.substr(0, slash == std::wstring::npos ? 0 : slash + 1) + name;
    return path.size() < MAX_PATH ? path : std::wstring();
}
