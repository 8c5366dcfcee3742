// The printer's side of the printer pipe for tests: serves one record per connection to the
// client's next poll, as the printer interface library does, and notes at which impersonation
// level the client let it act.
#pragma once

#include "WebPageWindow.h"
#include "classlib/Unique.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace testsupport {

class PrinterPipeServer {
public:
    PrinterPipeServer();
    // Waits (pumping the page) for the client's next poll and writes the record. FALSE when no
    // client came in time, or the write did not complete.
    bool Serve(WebPageWindow &page, const std::vector<uint8_t> &record, DWORD timeoutMs);
    bool Serve(WebPageWindow &page, size_t bytes, DWORD timeoutMs) {
        return Serve(page, std::vector<uint8_t>(bytes, 0x5A), timeoutMs);
    }
    // The client has read and closed its end: the next job needs a fresh connection.
    void Disconnect() { ::DisconnectNamedPipe(pipe.Get()); }
    // The level of the client's token when this side impersonated it on the last connection;
    // -1 when impersonation failed (the client may have closed its end already).
    int LastImpersonationLevel() const { return impersonationLevel; }

private:
    classlib::UniqueHandle pipe, event;
    int impersonationLevel = -1;
};

} // namespace testsupport
