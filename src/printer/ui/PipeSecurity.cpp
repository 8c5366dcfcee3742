/*
 * Builds the access list and security descriptor for the printer pipe, all in the constructor. It
 * collects the account SIDs, sizes and fills the list, and points the descriptor and attributes at
 * it. The built flag is set last, so an early return leaves Attributes() answering nullptr. The
 * attributes point into the object, which must therefore outlive the call that creates the pipe.
 */
#include "printer/ui/PipeSecurity.h"

#include "printer/common/DebugLog.h"

namespace vip {
namespace {

struct Sid {
    BYTE bytes[SECURITY_MAX_SID_SIZE] = {};
    bool present = false;
    PSID Get() { return bytes; }
};

bool WellKnownSid(WELL_KNOWN_SID_TYPE type, Sid &sid) {
    DWORD bytes = sizeof(sid.bytes);
    sid.present = ::CreateWellKnownSid(type, nullptr, sid.Get(), &bytes) != FALSE;
    return sid.present;
}

// A null or empty name fails without a lookup and leaves the SID marked absent, so the constructor
// passes over it.
bool AccountSid(const char *name, Sid &sid) {
    if (!name || !*name)
        return false;
    DWORD bytes = sizeof(sid.bytes);
    // The lookup also returns the account's domain and needs room for it, though the name is not
    // used here.
    char domain[256];
    DWORD domainUnits = sizeof(domain);
    SID_NAME_USE use = SidTypeUnknown;
    sid.present = ::LookupAccountNameA(nullptr, name, sid.Get(), &bytes, domain, &domainUnits, &use) != FALSE;
    return sid.present;
}

} // namespace

PipeSecurity::PipeSecurity(const char *ownerName) {
    Sid system, administrators, owner;
    if (!WellKnownSid(WinLocalSystemSid, system) ||
        !WellKnownSid(WinBuiltinAdministratorsSid, administrators)) {
        Log(L"[VIP] no well-known accounts for the printer pipe: %u", ::GetLastError());
        return;
    }
    // Without the owner's account only SYSTEM and the Administrators can read: the hand-over then
    // fails for a user who is neither, which is safer than letting everyone read.
    if (!AccountSid(ownerName, owner))
        Log(L"[VIP] the job's owner has no account to let read the printer pipe: %u", ::GetLastError());

    Sid *readers[] = {&system, &administrators, &owner};
    // ACCESS_ALLOWED_ACE already includes the first DWORD of its SID, hence the subtraction: a
    // 12-byte SID such as SYSTEM's adds 12 - 4 + 12 = 20 bytes.
    DWORD aclBytes = sizeof(ACL);
    for (Sid *reader : readers)
        if (reader->present)
            aclBytes += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + ::GetLengthSid(reader->Get());
    acl = HeapBytes(aclBytes);
    if (!acl || !::InitializeAcl(acl.As<ACL>(), aclBytes, ACL_REVISION))
        return;
    for (Sid *reader : readers)
        if (reader->present &&
            !::AddAccessAllowedAce(acl.As<ACL>(), ACL_REVISION, FILE_GENERIC_READ, reader->Get()))
            return;
    // TRUE marks the access list as present; without one, the descriptor would admit everybody.
    if (!::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&descriptor, TRUE, acl.As<ACL>(), FALSE))
        return;
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = &descriptor;
    attributes.bInheritHandle = FALSE;
    built = true;
}

} // namespace vip
