// Move-only owners for Win32 handles: one template, one traits struct per release call.
#pragma once

#include <windows.h>

namespace classlib {

// Holds one handle and closes it on destruction, Reset, Receive and move assignment. The traits
// supply the empty value, the validity test and the release call. Constructing from a raw handle
// takes ownership without duplicating it, and a failed call's result can be stored directly
// because an invalid value is not closed.
template <typename Handle, typename Traits> class Unique {
public:
    Unique() noexcept : handle(Traits::Invalid()) {}
    explicit Unique(Handle h) noexcept : handle(h) {}
    ~Unique() { Reset(); }

    Unique(const Unique &) = delete;
    Unique &operator=(const Unique &) = delete;
    Unique(Unique &&other) noexcept : handle(other.Release()) {}
    Unique &operator=(Unique &&other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    Handle Get() const noexcept { return handle; }
    bool IsValid() const noexcept { return Traits::IsValid(handle); }
    explicit operator bool() const noexcept { return IsValid(); }

    [[nodiscard]] Handle Release() noexcept {
        // The caller must close the returned handle; this object is empty afterwards.
        Handle h = handle;
        handle = Traits::Invalid();
        return h;
    }

    // Closing keeps the caller's last-error code, so a failure can be read after the owner dies.
    void Reset(Handle h = Traits::Invalid()) noexcept {
        // The old handle is closed before the new one is stored, so h must not be the handle
        // already held.
        if (Traits::IsValid(handle)) {
            const DWORD error = ::GetLastError();
            Traits::Close(handle);
            ::SetLastError(error);
        }
        handle = h;
    }

    // Out-parameter adaptor: frees what is held and hands out the slot.
    Handle *Receive() noexcept {
        // Without this, the callee's write through the pointer would overwrite a held handle and
        // leak it.
        Reset();
        return &handle;
    }

private:
    Handle handle;
};

// Both null and INVALID_HANDLE_VALUE count as empty, because CreateEvent fails with the first and
// CreateFile with the second.
struct KernelHandleTraits {
    static HANDLE Invalid() { return nullptr; }
    static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};
// Search handles must be closed with FindClose, not CloseHandle.
struct FindHandleTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::FindClose(h); }
};
struct RegKeyTraits {
    static HKEY Invalid() { return nullptr; }
    static bool IsValid(HKEY h) { return h != nullptr; }
    static void Close(HKEY h) { ::RegCloseKey(h); }
};
// FreeLibrary drops one reference, so the handle must come from LoadLibrary; GetModuleHandle adds
// none.
struct ModuleTraits {
    static HMODULE Invalid() { return nullptr; }
    static bool IsValid(HMODULE h) { return h != nullptr; }
    static void Close(HMODULE h) { ::FreeLibrary(h); }
};
// DestroyWindow works only on the thread that created the window, so the owner must be reset or
// destroyed there.
struct WindowTraits {
    static HWND Invalid() { return nullptr; }
    static bool IsValid(HWND h) { return h != nullptr; }
    static void Close(HWND h) { ::DestroyWindow(h); }
};

// A menu and its submenus go together.
struct MenuTraits {
    static HMENU Invalid() { return nullptr; }
    static bool IsValid(HMENU h) { return h != nullptr; }
    static void Close(HMENU h) { ::DestroyMenu(h); }
};

using UniqueHandle = Unique<HANDLE, KernelHandleTraits>;
using UniqueFindHandle = Unique<HANDLE, FindHandleTraits>;
using UniqueRegKey = Unique<HKEY, RegKeyTraits>;
using UniqueModule = Unique<HMODULE, ModuleTraits>;
using UniqueWindow = Unique<HWND, WindowTraits>;
using UniqueMenu = Unique<HMENU, MenuTraits>;

} // namespace classlib
