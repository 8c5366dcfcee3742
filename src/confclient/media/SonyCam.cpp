/*
 * Drives a VISCA camera over a serial port that is reached through the ISerialPort seam. Connect
 * opens the port, lengthens its read timeout, sends a power inquiry and keeps the port open only
 * for a "powered on" answer. After that Drive and Preset build frames with the static frame
 * builders and send them through Write. Drive also keeps the last move code and a speed that
 * climbs from call to call until a stop code sets it back to 1. With a closed or absent port the
 * calls return 0 or FALSE without touching a device.
 */
#include "SonyCam.h"

#include "classlib/Format.h"
#include "classlib/Unique.h"
#include "shell/ClientLog.h"

#include <algorithm>

namespace {

constexpr BYTE kPowerInquiry[] = {0x81, 0x09, 0x04, 0x00, 0xFF};
// Exactly the answer's length. Asking for more could hold even a good answer until the read
// timeout runs out.
constexpr DWORD kPowerReplyBytes = 4;
// The power answer's wait: more than the least (kMinReadTimeoutMs), so a camera behind a busy
// machine or a serial bridge still answers in time. Only a silent port waits it out.
constexpr DWORD kPowerAnswerWaitMs = 5 * CSonyCam::kMinReadTimeoutMs;

// The handle is opened without overlapped mode, so Read and Write block the calling thread, for as
// long as the port's timeouts allow.
class Win32SerialPort final : public ISerialPort {
public:
    BOOL Open(int portNumber) override {
        // The port is opened with share mode 0, so reopening the same number while the old handle
        // lives would be refused.
        Close();
        // The device-namespace form also reaches ports numbered 10 and above.
        const std::wstring name = classlib::Format(L"\\\\.\\COM%d", portNumber);
        // A local owner until the setup is complete: an early return closes the device, and IsOpen
        // turns true only for a port with its line settings applied.
        classlib::UniqueHandle h(
            ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!h) {
            AddLog(LOG_ERROR, L"[CSonyCam] cannot open %s (error %lu)", name.c_str(), ::GetLastError());
            return FALSE;
        }
        // The present settings are read first, so fields not assigned below keep the device's
        // values. DCBlength must be filled in before the call.
        DCB dcb = {};
        dcb.DCBlength = sizeof(dcb);
        if (!::GetCommState(h.Get(), &dcb)) {
            AddLog(LOG_ERROR, L"[CSonyCam] cannot read the settings of %s (error %lu)", name.c_str(),
                   ::GetLastError());
            return FALSE;
        }
        dcb.BaudRate = CBR_9600;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        // The camera has no handshake lines: any flow control would hold every write.
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        if (!::SetCommState(h.Get(), &dcb)) {
            AddLog(LOG_ERROR, L"[CSonyCam] cannot set up %s (error %lu)", name.c_str(), ::GetLastError());
            return FALSE;
        }
        handle = std::move(h);
        return TRUE;
    }
    void Close() override { handle.Reset(); }
    BOOL IsOpen() const override { return handle.IsValid() ? TRUE : FALSE; }
    // A read that times out still succeeds, with fewer bytes than asked for, so callers must
    // compare the count. A closed port or an error gives 0.
    DWORD Read(BYTE *buffer, DWORD count) override {
        DWORD done = 0;
        return handle && ::ReadFile(handle.Get(), buffer, count, &done, nullptr) ? done : 0;
    }
    DWORD Write(const BYTE *buffer, DWORD count) override {
        DWORD done = 0;
        return handle && ::WriteFile(handle.Get(), buffer, count, &done, nullptr) ? done : 0;
    }
    BOOL GetState(DCB *dcb) override { return handle ? ::GetCommState(handle.Get(), dcb) : FALSE; }
    BOOL SetState(const DCB *dcb) override {
        // The Win32 call takes a non-const pointer but only reads the block, which makes the cast
        // harmless.
        return handle ? ::SetCommState(handle.Get(), const_cast<DCB *>(dcb)) : FALSE;
    }
    BOOL GetTimeouts(COMMTIMEOUTS *t) override { return handle ? ::GetCommTimeouts(handle.Get(), t) : FALSE; }
    BOOL SetTimeouts(const COMMTIMEOUTS *t) override {
        return handle ? ::SetCommTimeouts(handle.Get(), const_cast<COMMTIMEOUTS *>(t)) : FALSE;
    }

private:
    classlib::UniqueHandle handle;
};

} // namespace

std::unique_ptr<ISerialPort> MakeWin32SerialPort() {
    return std::make_unique<Win32SerialPort>();
}

CSonyCam::CSonyCam() : CSonyCam(MakeWin32SerialPort()) {}

// A null port is accepted: IsOpen then reports FALSE and the calls below test for it.
CSonyCam::CSonyCam(std::unique_ptr<ISerialPort> p) : port(std::move(p)) {}

CSonyCam::~CSonyCam() {
    ClosePort();
}

BOOL CSonyCam::OpenPort(int portNumber) {
    ClosePort();
    // COM numbers start at 1. The old port is already closed here, so a refused number leaves
    // nothing open.
    if (!port || portNumber <= 0)
        return FALSE;
    return port->Open(portNumber);
}

void CSonyCam::ClosePort() {
    if (port)
        port->Close();
}

BOOL CSonyCam::Connect(int portNumber) {
    if (!OpenPort(portNumber))
        return FALSE;
    COMMTIMEOUTS timeouts = {};
    // Raises the wait to 500 ms (5 x 100) and never shortens a longer one. With constant and
    // multiplier both 0 Windows applies no total timeout, and a silent port could block the read.
    // The raised value stays in force for later reads.
    if (port->GetTimeouts(&timeouts) && timeouts.ReadTotalTimeoutConstant < kPowerAnswerWaitMs) {
        timeouts.ReadTotalTimeoutConstant = kPowerAnswerWaitMs;
        port->SetTimeouts(&timeouts);
    }
    BYTE reply[kPowerReplyBytes] = {};
    DWORD got = 0;
    // After a short write no answer is awaited: got stays 0 and the reply check fails on the
    // length.
    if (port->Write(kPowerInquiry, sizeof kPowerInquiry) == sizeof kPowerInquiry)
        got = port->Read(reply, sizeof reply);
    if (IsPowerOnReply(reply, got))
        return TRUE;
    // A port with no powered camera behind it is given back: moves would go into the void.
    AddLog(LOG_ERROR, L"[CSonyCam] no powered camera answered on COM%d (%lu bytes)", portNumber, got);
    ClosePort();
    return FALSE;
}

// The length is tested before any byte is indexed, so a null or short reply is turned down without
// being read. For example 90 50 02 FF passes, while 90 50 03 FF fails on its third byte.
bool CSonyCam::IsPowerOnReply(const BYTE *reply, DWORD length) {
    // Byte 0 is the answering address, which depends on the camera's place in the chain.
    return reply && length == kPowerReplyBytes && reply[1] == 0x50 && reply[2] == 0x02 && reply[3] == 0xFF;
}

std::vector<BYTE> CSonyCam::MoveFrame(int code, uint32_t s) {
    // Cast, not clamped: Drive's limits keep the speed at 18 or below. The same byte fills both
    // the pan and the tilt speed.
    const BYTE pt = static_cast<BYTE>(s);
    // The zoom byte holds the speed in its low nibble: a pan's higher speed must not spill over.
    const BYTE z = static_cast<BYTE>(std::min<uint32_t>(s, kZoomLimit));
    switch (code) {
    case 0:
        return {0x81, 0x01, 0x06, 0x01, pt, pt, 0x03, 0x01, 0xFF};
    case 1:
        return {0x81, 0x01, 0x06, 0x01, pt, pt, 0x03, 0x02, 0xFF};
    case 2:
        return {0x81, 0x01, 0x06, 0x01, pt, pt, 0x01, 0x03, 0xFF};
    case 3:
        return {0x81, 0x01, 0x06, 0x01, pt, pt, 0x02, 0x03, 0xFF};
    case 4:
        return {0x81, 0x01, 0x06, 0x01, pt, pt, 0x03, 0x03, 0xFF};
    case 5:
        return {0x81, 0x01, 0x04, 0x07, static_cast<BYTE>(0x20 + z), 0xFF};
    // With speed 18 left over from a pan, z is 7 and the byte 0x27. Unclamped it would be 0x32,
    // which lies in the zoom-out range of the next case.
    case 6:
        return {0x81, 0x01, 0x04, 0x07, static_cast<BYTE>(0x30 + z), 0xFF};
    case 7:
        return {0x81, 0x01, 0x04, 0x07, 0x00, 0xFF};
    default:
        return {};
    }
}

std::vector<BYTE> CSonyCam::PresetFrame(BOOL set, uint8_t memory) {
    return {0x81, 0x01, 0x04, 0x3F, static_cast<BYTE>(set ? 0x01 : 0x02), memory, 0xFF};
}

// Meant to be called repeatedly while a move is held. Zooming in from speed 1 sends speeds 1 to 7;
// the seventh call still sends its frame but returns FALSE, because the speed can climb no
// further.
BOOL CSonyCam::Drive(int code) {
    if (!IsOpen())
        return FALSE;
    // Before the first move lastCode is itself -1, so a repeat fails the range check and sends
    // nothing.
    if (code == -1)
        code = lastCode;
    if (code < 0 || code > 7)
        return FALSE;
    lastCode = code;
    const std::vector<BYTE> frame = MoveFrame(code, speed);
    // A camera that misses a frame gets the next one 50 ms later; nothing to do about a short write.
    Write(frame.data(), static_cast<DWORD>(frame.size()));
    uint32_t limit = 0;
    switch (code) {
    case 0:
    case 1:
        limit = kTiltLimit;
        break;
    case 2:
    case 3:
        limit = kPanLimit;
        break;
    case 5:
    case 6:
        limit = kZoomLimit;
        break;
    // Codes 4 and 7, the two stops, end the ramp. Without a stop, a new direction goes on at the
    // speed already reached.
    default:
        speed = 1;
        return TRUE;
    }
    if (speed >= limit)
        return FALSE;
    ++speed;
    return TRUE;
}

DWORD CSonyCam::Preset(BOOL set, uint8_t memory) {
    if (!IsOpen())
        return 0;
    const std::vector<BYTE> frame = PresetFrame(set, memory);
    // A complete frame counts 7 bytes; the move ramp is left as it is.
    return Write(frame.data(), static_cast<DWORD>(frame.size()));
}

// A closed port, a failed read and a timeout without data all come back as 0.
DWORD CSonyCam::Read(BYTE *buffer, DWORD count) {
    return IsOpen() ? port->Read(buffer, count) : 0;
}

DWORD CSonyCam::Write(const BYTE *buffer, DWORD count) {
    return IsOpen() ? port->Write(buffer, count) : 0;
}

BOOL CSonyCam::GetCommState(DCB *dcb) {
    return IsOpen() ? port->GetState(dcb) : FALSE;
}

BOOL CSonyCam::SetCommState(const DCB *dcb) {
    return IsOpen() ? port->SetState(dcb) : FALSE;
}

BOOL CSonyCam::GetCommTimeouts(COMMTIMEOUTS *timeouts) {
    return IsOpen() ? port->GetTimeouts(timeouts) : FALSE;
}

BOOL CSonyCam::SetCommTimeouts(const COMMTIMEOUTS *timeouts) {
    return IsOpen() ? port->SetTimeouts(timeouts) : FALSE;
}
