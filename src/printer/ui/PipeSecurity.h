// The security of the printer pipe: only SYSTEM, the Administrators and the user who printed
// the job may open it, and only to read. A pipe with the default security would let any program
// of the machine read the job record meant for the client.
#pragma once

#include "printer/common/Owners.h"

namespace vip {

class PipeSecurity {
public:
    // ownerName: the job's user name (job information level 2), as the spooler gives it.
    explicit PipeSecurity(const char *ownerName);
    PipeSecurity(const PipeSecurity &) = delete;
    PipeSecurity &operator=(const PipeSecurity &) = delete;

    // The attributes to create the pipe with; nullptr when the descriptor could not be built, in
    // which case the pipe must not be made at all.
    SECURITY_ATTRIBUTES *Attributes() { return built ? &attributes : nullptr; }

private:
    HeapBytes acl;
    SECURITY_DESCRIPTOR descriptor = {};
    SECURITY_ATTRIBUTES attributes = {};
    bool built = false;
};

} // namespace vip
