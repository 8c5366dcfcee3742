// The window object: owns nothing but the handle it wraps; derived classes route messages.
#pragma once

#include <windows.h>

namespace classlib {

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd &) = delete;
    CWnd &operator=(const CWnd &) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }

    HWND m_hWnd = nullptr;
};

} // namespace classlib
