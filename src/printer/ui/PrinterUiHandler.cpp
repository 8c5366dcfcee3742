/*
 * Answers the driver's entry points and follows each job device mode through the document events.
 * A PRE event builds one and lists it as handed out; the matching POST event takes it off that
 * list and frees it or, for a context created inside the spooler, keeps it under that context. The
 * end of a document copies the kept settings for the hand-over, and deleting the context frees
 * them. Both lists change only under the lock, except in the destructor, which must run when no
 * other thread uses the object.
 */
#include "printer/ui/PrinterUiHandler.h"

#include "printer/common/DebugLog.h"
#include "printer/common/Owners.h"
#include "printer/common/ProcessPath.h"
#include "printer/ui/DevModeServices.h"
#include "printer/ui/DeviceCapabilities.h"
#include "printer/ui/JobDevMode.h"
#include "printer/ui/PrintJobHandOver.h"
#include "printer/ui/PrinterQueries.h"
#include "printer/ui/PropertyPages.h"

namespace vip {
namespace {

// POST events hold the address of the device mode the PRE event handed out.
const void *HeldAddress(ULONG inBytes, void *in) {
    // Reads the pointer stored at in, without following it. A reset's PRE event uses the same
    // layout, and there the address is the input device mode.
    return in && inBytes >= sizeof(DEVMODEW *) ? *static_cast<DEVMODEW *const *>(in) : nullptr;
}

} // namespace

CPrinterUiHandler::~CPrinterUiHandler() {
    for (JobDevModeNode *list : {handedOut, keptForDc})
        while (list) {
            // Read before the node is freed, since the link lies inside it.
            JobDevModeNode *next = list->next;
            Delete(list);
            list = next;
        }
}

DWORD CPrinterUiHandler::DeviceCapabilities(WORD capability, void *output) {
    return QueryDeviceCapability(capability, output);
}

int CPrinterUiHandler::DocumentEvent(HANDLE printer, HDC dc, int event, ULONG inBytes, void *in,
                                     ULONG outBytes, void *out) {
    // The high word carries flags (DOCUMENTEVENT_SPOOLED); the event is the low word.
    switch (DOCUMENTEVENT_EVENT(event)) {
    case DOCUMENTEVENT_CREATEDCPRE: {
        EnforcePrinterAttributes(Spooler(), printer);
        const auto *create =
            in && inBytes >= sizeof(DOCEVENT_CREATEDCPRE) ? static_cast<DOCEVENT_CREATEDCPRE *>(in) : nullptr;
        HandOutJobDevMode(create ? create->pdm : nullptr, outBytes, out);
        break;
    }
    case DOCUMENTEVENT_RESETDCPRE:
        EnforcePrinterAttributes(Spooler(), printer);
        HandOutJobDevMode(static_cast<const DEVMODEW *>(HeldAddress(inBytes, in)), outBytes, out);
        break;
    case DOCUMENTEVENT_CREATEDCPOST:
        // A null context, as after a failed creation, has nothing to keep settings for, so the
        // node is freed. The null test comes first and spares the process path query.
        TakeBackJobDevMode(inBytes, in, dc && InsideSpooler() ? dc : nullptr);
        break;
    case DOCUMENTEVENT_RESETDCPOST:
        // Frees the reset's own device mode; the one kept since the context's creation stays in
        // place.
        TakeBackJobDevMode(inBytes, in, nullptr);
        break;
    case DOCUMENTEVENT_ENDDOC:
        if (InsideSpooler()) {
            // A copy of its own lets the hand-over, which can wait for the client, run without the
            // lock. The kept node stays, so a further document on the same context finds it again.
            VipDevMode devMode;
            KeptDevMode(dc, devMode);
            HandOverPrintJob(Spooler(), printer, dc, devMode, module);
        }
        break;
    case DOCUMENTEVENT_DELETEDC:
        ForgetDc(dc);
        break;
    default:
        break;
    }
    return DOCUMENTEVENT_SUCCESS;
}

LONG CPrinterUiHandler::DocumentPropertySheets(PROPSHEETUI_INFO *info, LPARAM param) {
    if (!info)
        return ServeDocumentDevMode(reinterpret_cast<DOCUMENTPROPERTYHEADER *>(param));
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function. The same holds for the two methods below.
    return vip::DocumentPropertySheets(Spooler(), *info, module);
}

LONG CPrinterUiHandler::DevicePropertySheets(PROPSHEETUI_INFO *info) {
    return vip::DevicePropertySheets(Spooler(), info, module);
}

BOOL CPrinterUiHandler::ConvertDevMode(const DEVMODEW *input, DEVMODEW *output, LONG *bytes, DWORD mode) {
    return vip::ConvertDevMode(input, output, bytes, mode);
}

bool CPrinterUiHandler::InsideSpooler() const {
    // Loaded once, so every attempt at reading the path asks the same spooler even if it is
    // replaced meanwhile. An unreadable path counts as outside the spooler.
    ISpooler &current = Spooler();
    const HeapBytes path = ReadProcessPath(
        [&](wchar_t *buffer, DWORD units) { return current.ProcessImagePath(buffer, units); });
    return path && IsSpoolerProcess(path.As<const wchar_t>());
}

void CPrinterUiHandler::HandOutJobDevMode(const DEVMODEW *input, ULONG outBytes, void *out) {
    if (!out || outBytes < sizeof(DEVMODEW *))
        return;
    JobDevModeNode *node = New<JobDevModeNode>();
    if (!node) {
        Log(L"[VIP] no memory for a job device mode");
        return;
    }
    // Built before the lock is taken, so spooler calls do not hold up other threads' events; no
    // other thread can see the node yet.
    BuildJobDevMode(Spooler(), input, node->devMode);
    // GDI gets the address of the dm member, and the POST event is matched against this key, so dm
    // must stay at the very start of VipDevMode.
    node->key = &node->devMode;
    {
        ExclusiveLock guard(lock);
        node->next = handedOut;
        handedOut = node;
    }
    *static_cast<DEVMODEW **>(out) = &node->devMode.dm;
}

void CPrinterUiHandler::TakeBackJobDevMode(ULONG inBytes, void *in, HDC keepFor) {
    const void *address = HeldAddress(inBytes, in);
    if (!address)
        return;
    // Held across both lists, so no other thread sees the node while it moves between them.
    ExclusiveLock guard(lock);
    JobDevModeNode *node = Unlink(handedOut, address);
    if (!node) {
        // Only what this library handed out is freed here.
        Log(L"[VIP] a device mode at %p came back that was never handed out: left alone", address);
        return;
    }
    if (!keepFor) {
        Delete(node);
        return;
    }
    // One device mode per device context: a job carries the settings its own context was made
    // with, whatever other contexts were made before it ends.
    Delete(Unlink(keptForDc, keepFor));
    // The node changes lists without being copied, and its key turns from its own address into the
    // context. Any older node of that context is gone by now, which leaves one per context.
    node->key = keepFor;
    node->next = keptForDc;
    keptForDc = node;
}

void CPrinterUiHandler::KeptDevMode(HDC dc, VipDevMode &devMode) {
    ExclusiveLock guard(lock);
    for (const JobDevModeNode *node = keptForDc; node; node = node->next)
        if (node->key == dc) {
            // Copied under the lock, because another thread's event could free the node once it is
            // released.
            devMode = node->devMode;
            return;
        }
    SetDefaultDevMode(devMode);
}

void CPrinterUiHandler::ForgetDc(HDC dc) {
    ExclusiveLock guard(lock);
    // Outside the spooler nothing is kept, so the unlinking yields null there.
    Delete(Unlink(keptForDc, dc));
}

// Takes the first node with that key off the list and passes its ownership to the caller, or
// returns null. The caller holds the lock.
CPrinterUiHandler::JobDevModeNode *CPrinterUiHandler::Unlink(JobDevModeNode *&list, const void *key) {
    // Walks the links rather than the nodes, so the head needs no special case: removing B from A,
    // B, C stores C in A's next, and removing A stores B in the list head itself.
    for (JobDevModeNode **link = &list; *link; link = &(*link)->next)
        if ((*link)->key == key) {
            JobDevModeNode *node = *link;
            *link = node->next;
            node->next = nullptr;
            return node;
        }
    return nullptr;
}

} // namespace vip
