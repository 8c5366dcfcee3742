// The DirectShow layer under the camera choices: the devices of a category, and one opened
// video capture device with its capture formats, the sizes its capture pin offers and the video
// inputs of its crossbar. Members of the object family: failures return FALSE and keep the
// HRESULT and its text (GetLastErrorCode / GetLastErrorText). User-interface thread, with COM
// initialised; nothing is locked. Each object may be reused for any number of devices.
#pragma once

#include "BLCUtil.h"
#include "BLSystemInfo.h"

#include <windows.h>
#include <objbase.h>
#include <strmif.h>

#include <vector>

// The COM calls that bring objects into the device layer: the product passes the system's own
// (System()); tests hand in fakes. CreateInstance is in-process only.
class CBLComCalls {
public:
    virtual HRESULT CreateInstance(REFCLSID clsid, REFIID iid, void **out);
    virtual HRESULT ParseDisplayName(IBindCtx *context, LPCWSTR name, ULONG *eaten, IMoniker **out);
    static CBLComCalls &System();

protected:
    CBLComCalls() = default;
    virtual ~CBLComCalls() = default;
};

// One size that the device's capture pin offers.
struct _S_USECAPTURESIZE {
    int width;
    int height;
};

// The display name of a crossbar connector type ("Unknown Type" for a type not in the table).
const wchar_t *PhysicalConnectorName(int type);

// The devices of one DirectShow category, in the order the system enumerator gave them.
class CBLInputDevice : public CBLObjectImpl {
public:
    explicit CBLInputDevice(CBLComCalls &com = CBLComCalls::System()) : com(com) {}

    // Fills the device list. A category without devices records 0x80070103 and fails. A device
    // whose name cannot be read is left out and logged; the others are still listed.
    BOOL EnumDevices(const GUID *category);

    CBLArray<BLSYSTEM_DEVICEINFO> devices;

protected:
    // Records a failed COM call with the COM error's description; FALSE.
    BOOL RecordCom(HRESULT hr, int line);

    CBLComCalls &com;
};

// One opened video capture device.
class CBLVideoInputDevice : public CBLInputDevice {
public:
    explicit CBLVideoInputDevice(CBLComCalls &com = CBLComCalls::System()) : CBLInputDevice(com) {}
    ~CBLVideoInputDevice() override;

    // Opens the device of this moniker display name; the offered sizes of an earlier device
    // are forgotten.
    BOOL OpenDevice(LPCWSTR displayName);
    // Fills the offered sizes from the first output pin's media types, and the formats from the
    // capture pin's capabilities whose size the pin offers. FALSE with nothing recorded when no
    // device is open.
    BOOL EnumFormats();
    // Fills the video input types (2 to 11) of the crossbar upstream of the device, in pin order.
    BOOL EnumCrossbarInputs();
    // TRUE when exactly this pair is among the offered sizes.
    BOOL HasCaptureSize(int width, int height) const;

    IMoniker *moniker = nullptr;
    ICaptureGraphBuilder2 *builder = nullptr;
    CBLArray<BLSYSTEM_VIDEOINPUTINFO> formats;
    CBLArray<int> crossbarInputs; // PhysicalConnectorType values
    std::vector<_S_USECAPTURESIZE> offeredSizes;

private:
    HRESULT BindFilter(IBaseFilter **filter);
};
