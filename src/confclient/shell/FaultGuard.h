// Runs a call and reports whether it raised a hardware fault (access violation and the like)
// instead of ending the process. Used where outside input reaches the runtime's formatter,
// which cannot check its arguments. The call must own nothing that needs destruction: a fault
// leaves it without unwinding.
#pragma once

using GuardedCall = void (*)(void *context);

// TRUE when the call ran to its end; FALSE when a fault stopped it.
bool RunGuarded(GuardedCall call, void *context);
