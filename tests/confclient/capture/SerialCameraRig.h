// A serial camera for the real program under Wine: socat joins two COM ports of the test
// script's Wine prefix through a pair of ptys; on the second port a VISCA test camera answers
// power inquiries and keeps every frame it is sent. The client is given the first port.
#pragma once

#include "ConfServer.h"

#include "classlib/Unique.h"
#include "net/wire/WireBytes.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

using ViscaFrame = std::vector<uint8_t>;
inline const ViscaFrame kPowerInquiry = {0x81, 0x09, 0x04, 0x00, 0xFF};

// A VISCA camera on a serial port: answers a power inquiry with "powered on", keeps every frame.
// Its thread reads with a 100 ms timeout and ends when told or when the port goes.
class TestViscaCamera {
public:
    bool Open(int port, DWORD timeoutMs) {
        const std::wstring name = L"\\\\.\\COM" + std::to_wstring(port);
        const DWORD until = ::GetTickCount() + timeoutMs;
        do {
            handle.Reset(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       0, nullptr));
            if (!handle)
                ::Sleep(50);
        } while (!handle && ::GetTickCount() < until);
        if (!handle)
            return false;
        DCB dcb = {};
        dcb.DCBlength = sizeof(dcb);
        ::GetCommState(handle.Get(), &dcb);
        dcb.BaudRate = CBR_9600;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = dcb.fOutX = dcb.fInX = FALSE;
        COMMTIMEOUTS t = {};
        t.ReadTotalTimeoutConstant = 100;
        if (!::SetCommState(handle.Get(), &dcb) || !::SetCommTimeouts(handle.Get(), &t))
            return false;
        thread = std::thread([this] { Run(); });
        return true;
    }
    ~TestViscaCamera() { Close(); }
    void Close() {
        stop = true;
        if (thread.joinable())
            thread.join();
        handle.Reset();
    }
    std::atomic<int> failedReads{0};
    std::vector<ViscaFrame> Frames() {
        std::lock_guard<std::mutex> g(lock);
        return frames;
    }
    size_t CountFrames(const ViscaFrame &f) {
        size_t n = 0;
        for (const ViscaFrame &g : Frames())
            n += g == f ? 1 : 0;
        return n;
    }

private:
    void Run() {
        ViscaFrame building;
        while (!stop) {
            BYTE b = 0;
            DWORD got = 0;
            if (!::ReadFile(handle.Get(), &b, 1, &got, nullptr)) {
                // A pty reads as broken while its other end is closed: wait for it to open.
                ++failedReads;
                ::Sleep(20);
                continue;
            }
            if (got == 0)
                continue;
            building.push_back(b);
            if (b != 0xFF)
                continue;
            if (building == kPowerInquiry) {
                const BYTE on[] = {0x90, 0x50, 0x02, 0xFF};
                DWORD written = 0;
                ::WriteFile(handle.Get(), on, sizeof on, &written, nullptr);
            }
            std::lock_guard<std::mutex> g(lock);
            frames.push_back(building);
            building.clear();
        }
    }
    classlib::UniqueHandle handle;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<ViscaFrame> frames;
};

// The pty pair behind two COM ports of the prefix, and the camera on the second. socat lives
// as long as the rig (at most a minute, should the test die).
class SerialCameraRig {
public:
    // "" when the rig is ready, else why not.
    std::string Start(int clientPort, int cameraPort) {
        char prefix[MAX_PATH] = {};
        if (!::GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH) ||
            ::GetFileAttributesA("Z:\\usr\\bin\\socat") == INVALID_FILE_ATTRIBUTES)
            return "skip: needs the test script's Wine prefix and socat (tools/setup.sh)";
        const std::string dev = std::string(prefix) + "/dosdevices/com";
        const std::string links = dev + std::to_string(clientPort) + " " + dev + std::to_string(cameraPort);
        pidFile = std::string(prefix) + "/velmora-socat-" + std::to_string(::GetCurrentProcessId()) + ".pid";
        std::string pidPath = "Z:" + pidFile;
        for (char &c : pidPath)
            c = c == '/' ? '\\' : c;
        ::DeleteFileA(pidPath.c_str());
        // The links of an earlier run (whose socat may still live) go before socat starts, and
        // the camera waits for the pid file written after that: it must not find an old link
        // and open a pty nobody joins any more. "ignoreeof" keeps socat reading while a port is
        // closed. Each pty is first opened by a holder in a session of its own, which makes the
        // pty that session's controlling terminal: otherwise the wineserver, which opens files
        // for its clients and is a session leader without a terminal, takes the first pty as
        // its own and gets SIGHUP (an object dump, at worst a crash) when socat ends. A holder
        // ends with that hangup.
        const std::string pty = ",raw,echo=0,ignoreeof";
        const std::string client = dev + std::to_string(clientPort), cam = dev + std::to_string(cameraPort);
        std::string script = "rm -f " + links + " " + pidFile +
                             ".held*; timeout 60 socat pty,link=" + client + pty + " pty,link=" + cam + pty +
                             " </dev/null >/dev/null 2>&1 & p=$!; n=0; ";
        script += "while [ ! -e " + client + " ] || [ ! -e " + cam +
                  " ]; do n=$((n+1)); [ $n -gt 200 ] && exit 1; "
                  "sleep 0.05; done; ";
        script += "for l in " + links +
                  "; do setsid -f sh -c 'exec 3<>$0 && : >$1; exec sleep 70' "
                  "$(readlink -f $l) " +
                  pidFile + ".held$(basename $l) </dev/null >/dev/null 2>&1; done; ";
        script += "n=0; while [ $(ls " + pidFile +
                  ".held* 2>/dev/null | wc -l) -lt 2 ]; do n=$((n+1)); "
                  "[ $n -gt 200 ] && exit 1; sleep 0.05; done; rm -f " +
                  pidFile + ".held*; echo $p >" + pidFile;
        if (!Shell(script))
            return "socat did not start";
        const DWORD until = ::GetTickCount() + 10000;
        while (::GetFileAttributesA(pidPath.c_str()) == INVALID_FILE_ATTRIBUTES && ::GetTickCount() < until)
            ::Sleep(20);
        if (::GetFileAttributesA(pidPath.c_str()) == INVALID_FILE_ATTRIBUTES)
            return "the pty pair did not come up with its holders";
        if (!camera.Open(cameraPort, 10000))
            return "the camera's end of the pty pair did not open";
        return "";
    }
    ~SerialCameraRig() { Stop(); }
    void Stop() {
        camera.Close();
        if (!pidFile.empty())
            Shell("kill $(cat " + pidFile + ") 2>/dev/null; rm -f " + pidFile);
        pidFile.clear();
    }
    TestViscaCamera camera;

private:
    // Starts the script; a Unix program's process handle under Wine does not tell its end.
    static bool Shell(const std::string &script) {
        std::wstring line = L"Z:\\bin\\sh -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!::CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                              &pi))
            return false;
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        return true;
    }
    std::string pidFile;
};

// The server has had command 470 giving the own camera this type (bits 18 to 21).
inline bool ServerHeardCameraType(const standin::ConfServer &server, uint32_t type) {
    for (const standin::ServerPacket &p : server.Received())
        if (p.code == 470 && p.body.size() >= 4 && ((wire::LoadLE32(p.body.data()) >> 18) & 0xFu) == type)
            return true;
    return false;
}

} // namespace testsupport
