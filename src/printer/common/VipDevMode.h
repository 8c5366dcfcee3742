// The virtual printer's device mode: the public DEVMODEW of 220 bytes and 4 driver-private bytes.
#pragma once

#include <windows.h>

#include <cstdint>

namespace vip {

constexpr wchar_t kDriverName[] = L"VL Virtual Image Driver";

constexpr WORD kSpecVersion = 0x401;
constexpr WORD kDriverVersion = 0x400;
constexpr WORD kPublicBytes = 220;
constexpr WORD kPrivateBytes = 4;
constexpr DWORD kDevModeBytes = kPublicBytes + kPrivateBytes;
// Orientation, paper size, scale, default source, color and TrueType option.
constexpr DWORD kDefaultFields = 0x4A13;

struct VipDevMode {
    DEVMODEW dm;
    BYTE driverPrivate[kPrivateBytes];
};
static_assert(sizeof(DEVMODEW) == kPublicBytes, "the public device mode is 220 bytes");
static_assert(sizeof(VipDevMode) == kDevModeBytes, "the device mode with its private bytes is 224 bytes");

// The printer's defaults: A4 portrait at 96 dpi in colour.
void SetDefaultDevMode(VipDevMode &devMode);

// A device mode this printer made: its driver version 0x400, size 220 and 4 private bytes.
bool IsVipDevMode(const DEVMODEW *devMode);

// Copies the orientation, paper size, length and width, print quality, Y resolution, color and
// scale that the input marks in its dmFields, and always the 4 private bytes. The input must be
// one of ours (IsVipDevMode).
void MergeDevMode(VipDevMode &into, const DEVMODEW &from);

} // namespace vip
