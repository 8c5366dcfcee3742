// A critical section and its scoped lock.
#pragma once

#include <windows.h>

namespace classlib {

// Copying is deleted because an initialized CRITICAL_SECTION must not be copied or moved in
// memory. The owning thread may enter again without blocking, but then needs one Leave for each
// Enter.
class CriticalSection {
public:
    CriticalSection() { ::InitializeCriticalSection(&section); }
    ~CriticalSection() { ::DeleteCriticalSection(&section); }
    CriticalSection(const CriticalSection &) = delete;
    CriticalSection &operator=(const CriticalSection &) = delete;

    void Enter() { ::EnterCriticalSection(&section); }
    void Leave() { ::LeaveCriticalSection(&section); }

private:
    CRITICAL_SECTION section;
};

class ScopedLock {
public:
    explicit ScopedLock(CriticalSection &s) : section(s) { section.Enter(); }
    ~ScopedLock() { section.Leave(); }
    ScopedLock(const ScopedLock &) = delete;
    ScopedLock &operator=(const ScopedLock &) = delete;

private:
    // Held by reference, so the critical section must outlive the lock.
    CriticalSection &section;
};

} // namespace classlib
