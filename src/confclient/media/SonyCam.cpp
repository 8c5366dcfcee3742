#include "SonyCam.h"

#include "classlib/Format.h"
#include "shell/ClientLog.h"

BOOL CSonyCam::Connect(int comPort) {
    port.Reset();
    if (comPort <= 0)
        return FALSE;
    // The device-namespace form also reaches ports numbered 10 and above.
    const std::wstring name = classlib::Format(L"\\\\.\\COM%d", comPort);
    classlib::UniqueHandle handle(
        ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!handle) {
        AddLog(LOG_ERROR, L"[CSonyCam] cannot open %s (error %lu)", name.c_str(), ::GetLastError());
        return FALSE;
    }
    DCB dcb = {};
    dcb.DCBlength = sizeof(dcb);
    if (!::GetCommState(handle.Get(), &dcb))
        return FALSE;
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    if (!::SetCommState(handle.Get(), &dcb)) {
        AddLog(LOG_ERROR, L"[CSonyCam] cannot set up %s (error %lu)", name.c_str(), ::GetLastError());
        return FALSE;
    }
    port = std::move(handle);
    return TRUE;
}
