// The pan-tilt-zoom camera on a serial port (VISCA, camera address 1), a member of the session.
// It owns the port through a small seam (the Win32 COM port in the program, a fake in tests),
// turns move codes and preset actions into VISCA command frames and ramps the move speed while
// a move is held. The port is closed until Connect finds a powered camera. User-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

// The byte side of a serial port: open by number, read and write with the port's timeouts,
// and the four state and timeout calls passed straight through.
class ISerialPort {
public:
    virtual ~ISerialPort() = default;
    virtual BOOL Open(int portNumber) = 0;
    virtual void Close() = 0;
    virtual BOOL IsOpen() const = 0;
    // Bytes transferred, 0 on failure.
    virtual DWORD Read(BYTE *buffer, DWORD count) = 0;
    virtual DWORD Write(const BYTE *buffer, DWORD count) = 0;
    virtual BOOL GetState(DCB *dcb) = 0;
    virtual BOOL SetState(const DCB *dcb) = 0;
    virtual BOOL GetTimeouts(COMMTIMEOUTS *timeouts) = 0;
    virtual BOOL SetTimeouts(const COMMTIMEOUTS *timeouts) = 0;
};

// "\\.\COM<n>" at 9600 baud 8N1 with every flow control off; the device's other settings kept.
std::unique_ptr<ISerialPort> MakeWin32SerialPort();

class CSonyCam {
public:
    // Limits of the held-move speed: tilt, pan, zoom. The zoom byte carries at most 7.
    static constexpr uint32_t kTiltLimit = 17, kPanLimit = 18, kZoomLimit = 7;
    static constexpr DWORD kMinReadTimeoutMs = 100;

    CSonyCam();
    explicit CSonyCam(std::unique_ptr<ISerialPort> port);
    ~CSonyCam();
    CSonyCam(const CSonyCam &) = delete;
    CSonyCam &operator=(const CSonyCam &) = delete;

    // Opens the port (any open one is closed first). FALSE when the device cannot be opened.
    BOOL OpenPort(int portNumber);
    void ClosePort();
    // Opens the port and asks the camera whether it is powered; TRUE only for the answer
    // "x0 50 02 FF". Any other outcome closes the port again.
    BOOL Connect(int portNumber);
    BOOL IsOpen() const { return port && port->IsOpen(); }
    // Another port in place of the present one (closed first).
    void SetPort(std::unique_ptr<ISerialPort> replacement) {
        ClosePort();
        port = std::move(replacement);
    }

    // Sends the frame of a move code (0 up, 1 down, 2 left, 3 right, 4 stop, 5 zoom in,
    // 6 zoom out, 7 zoom stop; -1 repeats the last one) at the current speed, then steps the
    // speed. FALSE when the port is closed, the code is unknown or the speed limit was reached.
    BOOL Drive(int code);
    // Stores (set) or recalls a camera memory; bytes written, 0 when the port is closed.
    DWORD Preset(BOOL set, uint8_t memory);

    DWORD Read(BYTE *buffer, DWORD count);
    DWORD Write(const BYTE *buffer, DWORD count);
    BOOL GetCommState(DCB *dcb);
    BOOL SetCommState(const DCB *dcb);
    BOOL GetCommTimeouts(COMMTIMEOUTS *timeouts);
    BOOL SetCommTimeouts(const COMMTIMEOUTS *timeouts);

    uint32_t Speed() const { return speed; }
    int LastCode() const { return lastCode; }

    // The VISCA frame of a move code at a speed (empty for an unknown code), and of a preset.
    static std::vector<BYTE> MoveFrame(int code, uint32_t speed);
    static std::vector<BYTE> PresetFrame(BOOL set, uint8_t memory);
    // True for a power inquiry's answer that says "powered on".
    static bool IsPowerOnReply(const BYTE *reply, DWORD length);

private:
    std::unique_ptr<ISerialPort> port;
    uint32_t speed = 1;
    int lastCode = -1;
};
