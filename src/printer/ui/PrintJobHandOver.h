// The hand-over of a finished job to the running client: the job record served once on the
// printer pipe, and the job's deletion when nobody took it.
// Runs on the spooler thread that ends the job; hand-overs of the process follow one another.
#pragma once

#include "printer/PrintJobRecord.h"
#include "printer/common/VipDevMode.h"
#include "printer/ui/Spooler.h"

namespace vip {

// Builds the record of the job ending on the device context (job id and page count from the
// graphics library's escape, the spool file, the printer and document names, the device mode
// the context was made with) and hands it over; a job that could not be handed over is reported
// at the console and deleted from the queue on a thread of its own. texts: the module whose
// string table holds the messages.
void HandOverPrintJob(ISpooler &spooler, HANDLE printer, HDC dc, const VipDevMode &devMode, HMODULE texts);

// Serves the record on the printer pipe: TRUE when the client took it whole. On failure the user
// has been told why.
BOOL SendPrintJobRecord(ISpooler &spooler, const printjob::PrintJobRecord &record, const char *ownerName,
                        HMODULE texts);

} // namespace vip
