/*
 * Starts a thread and wraps its handle; _beginthreadex returns 0 on failure, which the owner
 * treats as invalid.
 */
#include "Thread.h"

#include <process.h>

namespace classlib {

UniqueHandle StartThread(ThreadProc proc, void *argument, unsigned *threadId) {
    unsigned id = 0;
    const uintptr_t h = ::_beginthreadex(nullptr, 0, proc, argument, 0, &id);
    if (threadId)
        *threadId = id;
    return UniqueHandle(reinterpret_cast<HANDLE>(h));
}

} // namespace classlib
