/*
 * Puts typed C++ methods and a callback interface in front of an ActiveX video control. A call
 * packs its arguments as DispArg values and goes by dispatch id through the base class, whose
 * CallBool, CallLong and similar helpers give back the answer. Events come the other way: the
 * handler set in the constructor passes them to OnEvent, which checks them and then calls the
 * sink. The sink is a plain pointer that is not owned here, so it has to outlive the control's
 * events or be replaced through SetEvents.
 */
#include "BLVideo_Send.h"

#include "shell/ClientLog.h"

using classlib::DispArg;

// {5976EAC9-8C14-4253-ABD5-B3BE4D3E1DC8}
const CLSID CBLVideo_Send::kClsid = {
    0x5976eac9, 0x8c14, 0x4253, {0xab, 0xd5, 0xb3, 0xbe, 0x4d, 0x3e, 0x1d, 0xc8}};

CBLVideo_Send::CBLVideo_Send() {
    SetErrorHandler([](const std::wstring &text) { AddLog(LOG_ERROR, L"[CBLVideo_Send] %s", text.c_str()); });
    // The handler keeps this object's address, so the object has to stay in place while the
    // control can fire.
    SetEventHandler([this](DISPID id, const classlib::ControlEventArgs &args) { OnEvent(id, args); });
}

BOOL CBLVideo_Send::Create(HWND parent, const RECT &rect, UINT id, CBLVideo_SendEvents *sink) {
    // The sink is set first so that an event fired during creation already finds it. It stays set
    // when creation fails.
    events = sink;
    return SUCCEEDED(CreateControl(kClsid, parent, rect, id)) ? TRUE : FALSE;
}

BOOL CBLVideo_Send::CreateInPlaceOf(HWND dialog, UINT id, CBLVideo_SendEvents *sink) {
    events = sink;
    return SUCCEEDED(CreateControlInPlaceOf(kClsid, dialog, id)) ? TRUE : FALSE;
}

void CBLVideo_Send::OnEvent(DISPID id, const classlib::ControlEventArgs &a) {
    // Both tables are indexed by event id, so slot 0 is a filler. The letters follow the argument
    // order, as the reads below show: a is an address, l a long, t a string. A new event needs an
    // entry in both tables and a wider range check.
    static const char *const kSignatures[] = {nullptr, "altlll", "all", ""};
    static const wchar_t *const kNames[] = {nullptr, L"OnFrame", L"OnMediaPosition", L"OnMediaEnd"};
    if (id < 1 || id > 3) {
        AddLog(LOG_DEBUG, L"[CBLVideo_Send] event %ld not bound", id);
        return;
    }
    std::wstring why;
    if (!a.Matches(kSignatures[id], why)) {
        AddLog(LOG_ERROR, L"[CBLVideo_Send] event %ld (%s) dropped: %s", id, kNames[id], why.c_str());
        return;
    }
    // The end event carries no arguments, so it has to leave before arguments 0 and 1 are read.
    if (id == 3) {
        if (events)
            events->OnMediaEnd();
        return;
    }
    // An argument that yields no value becomes a null buffer or a zero length. Null data with
    // length 0 passes the check below, so a sink has to look at the length before it reads.
    const auto *data = reinterpret_cast<const void *>(a.At(0).AsAddress().value_or(0));
    const long length = a.At(1).AsLong().value_or(0);
    // A buffer the control describes wrongly is never handed on.
    if (length < 0 || (length > 0 && !data)) {
        AddLog(LOG_ERROR, L"[CBLVideo_Send] event %ld (%s) dropped: %ld bytes at %p", id, kNames[id], length,
               data);
        return;
    }
    if (!events)
        return;
    // Only ids 1 and 2 get this far. Argument 2 is the format text of a frame but the position of
    // a sound packet, so the two cases cannot share their reads.
    if (id == 1)
        events->OnFrame(data, length, a.At(2).AsString().value_or(std::wstring()),
                        a.At(3).AsLong().value_or(0), a.At(4).AsLong().value_or(0),
                        a.At(5).AsLong().value_or(0));
    else
        events->OnMediaPosition(data, length, a.At(2).AsLong().value_or(0));
}

// The first number is the control's own dispatch id. The ids have gaps (1, 5, 8), so they must not
// be renumbered, and the arguments have to keep the control's order and types.
BOOL CBLVideo_Send::OpenCamera(short device, short width, short height, long crossbarPin, BOOL deinterlace,
                               short reserved) {
    return CallBool(1, {DispArg::Short(device), DispArg::Short(width), DispArg::Short(height),
                        DispArg::Long(crossbarPin), DispArg::Bool(deinterlace), DispArg::Short(reserved)});
}
BOOL CBLVideo_Send::ShowPropertyPage() {
    return CallBool(5);
}
void CBLVideo_Send::SetFlip(BOOL vertical, BOOL horizontal) {
    CallVoid(8, {DispArg::Bool(vertical), DispArg::Bool(horizontal)});
}
long CBLVideo_Send::GetErrorCode() {
    return CallLong(9);
}
std::wstring CBLVideo_Send::GetErrorText() {
    return CallString(10);
}
void CBLVideo_Send::SetDeinterlace(BOOL on) {
    CallVoid(11, {DispArg::Bool(on)});
}
BOOL CBLVideo_Send::SelectCrossbarInput(long pin) {
    return CallBool(13, {DispArg::Long(pin)});
}
std::wstring CBLVideo_Send::GetRendererName() {
    return CallString(15);
}
void CBLVideo_Send::SetSourceChannel(short reserved, long channel) {
    CallVoid(16, {DispArg::Short(reserved), DispArg::Long(channel)});
}
BOOL CBLVideo_Send::OpenMediaFile(const std::wstring &path) {
    return CallBool(17, {DispArg::String(path)});
}
BOOL CBLVideo_Send::SeekMedia(long seconds) {
    return CallBool(18, {DispArg::Long(seconds)});
}
BOOL CBLVideo_Send::SetMediaVolume(short volume) {
    return CallBool(19, {DispArg::Short(volume)});
}
long CBLVideo_Send::GetMediaPosition() {
    return CallLong(21);
}
short CBLVideo_Send::GetMediaState() {
    return CallShort(22);
}
BOOL CBLVideo_Send::PlayMedia() {
    return CallBool(23);
}
BOOL CBLVideo_Send::PauseMedia() {
    return CallBool(24);
}
BOOL CBLVideo_Send::StopMedia() {
    return CallBool(25);
}
void CBLVideo_Send::SetSourceMode(short mode) {
    CallVoid(26, {DispArg::Short(mode)});
}
void CBLVideo_Send::SetFrameRate(short fps) {
    CallVoid(27, {DispArg::Short(fps)});
}
// The cast copies nothing: a caller that needs the words for longer has to copy them.
const uint32_t *CBLVideo_Send::GetMediaInfo() {
    return reinterpret_cast<const uint32_t *>(CallAddress(28));
}
BOOL CBLVideo_Send::SeekMediaBy(long deltaSeconds) {
    return CallBool(29, {DispArg::Long(deltaSeconds)});
}
void CBLVideo_Send::SetFrameRateLimit(short fps) {
    CallVoid(30, {DispArg::Short(fps)});
}
void CBLVideo_Send::SetCaption(const std::wstring &text) {
    CallVoid(31, {DispArg::String(text)});
}
BOOL CBLVideo_Send::ShowCaption(BOOL show) {
    return CallBool(32, {DispArg::Bool(show)});
}
BOOL CBLVideo_Send::SetVoiceLevel(short level) {
    return CallBool(33, {DispArg::Short(level)});
}
BOOL CBLVideo_Send::ShowOverlay(BOOL show) {
    return CallBool(34, {DispArg::Bool(show)});
}
void CBLVideo_Send::SetCaptionLarge(BOOL large) {
    CallVoid(36, {DispArg::Bool(large)});
}
void CBLVideo_Send::SetCaptionPosition(short position) {
    CallVoid(37, {DispArg::Short(position)});
}
// The pixels travel as a bare address with the size beside it, so the caller has to make the size
// agree with the buffer and keep the buffer alive during the call.
BOOL CBLVideo_Send::SetStillImage(const void *pixels, long size, short width, short height) {
    return CallBool(
        38, {DispArg::Address(pixels), DispArg::Long(size), DispArg::Short(width), DispArg::Short(height)});
}
