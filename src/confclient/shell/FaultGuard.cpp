/*
 * Turns a hardware fault inside a callback into a false result. RunGuarded publishes its jump
 * buffer in a thread-local pointer, and the process-wide vectored handler jumps back to it when
 * one of the listed faults occurs on that thread; other exceptions go on to the normal search.
 */
#include "FaultGuard.h"

#include <windows.h>

namespace {

// The jump target of the innermost guarded call on this thread; null outside one.
thread_local void **activeGuard = nullptr;

bool IsHardwareFault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_PRIV_INSTRUCTION:
        return true;
    default:
        return false;
    }
}

LONG CALLBACK GuardHandler(EXCEPTION_POINTERS *info) {
    void **target = activeGuard;
    if (!target || !IsHardwareFault(info->ExceptionRecord->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    // Cleared before the jump, so the same buffer is not used twice.
    activeGuard = nullptr;
    __builtin_longjmp(target, 1);
}

void InstallHandlerOnce() {
    static const PVOID handler = ::AddVectoredExceptionHandler(1, &GuardHandler);
    (void)handler;
}

} // namespace

bool RunGuarded(GuardedCall call, void *context) {
    InstallHandlerOnce();
    void *jumpBuffer[5] = {};
    // Keeping the outer buffer lets guarded calls nest: both exits put it back.
    void **const outer = activeGuard;
    if (__builtin_setjmp(jumpBuffer) != 0) {
        activeGuard = outer;
        return false;
    }
    activeGuard = jumpBuffer;
    call(context);
    activeGuard = outer;
    return true;
}
