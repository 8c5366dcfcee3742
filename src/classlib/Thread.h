// Thread start through the C runtime, so the runtime's per-thread data is set up.
#pragma once

#include "Unique.h"

namespace classlib {

using ThreadProc = unsigned(__stdcall *)(void *);

// Returns an invalid handle when the thread could not be started (errno/last error tell why).
[[nodiscard]] UniqueHandle StartThread(ThreadProc proc, void *argument, unsigned *threadId = nullptr);

} // namespace classlib
