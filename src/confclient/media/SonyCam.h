// The pan-tilt-zoom camera on a serial port, a member of the session. The port is closed until
// Connect opens it. User-interface thread.
#pragma once

#include "classlib/Unique.h"

class CSonyCam {
public:
    CSonyCam() = default;
    ~CSonyCam() = default;
    CSonyCam(const CSonyCam &) = delete;
    CSonyCam &operator=(const CSonyCam &) = delete;

    // Opens COM<port> at 9600 baud, 8 data bits, no parity, one stop bit. TRUE when the port is
    // open and set up; the camera's own answers are the camera subsystem's business.
    BOOL Connect(int comPort);
    BOOL IsOpen() const { return port.IsValid(); }

private:
    classlib::UniqueHandle port;
};
