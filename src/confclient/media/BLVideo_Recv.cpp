/*
 * Turns typed calls into dispatch calls on the hosted video control. The wrapper methods pack
 * their arguments as DispArg values and pass them to the base class, while the one bound event
 * travels the other way, through OnEvent to the sink. Ids, argument order and argument types must
 * match the control, because the compiler cannot check them.
 */
#include "BLVideo_Recv.h"

#include "shell/ClientLog.h"

using classlib::DispArg;

// {6A6ABBA7-EC69-4151-957C-B59DCD56DDDD}
const CLSID CBLVideo_Recv::kClsid = {
    0x6a6abba7, 0xec69, 0x4151, {0x95, 0x7c, 0xb5, 0x9d, 0xcd, 0x56, 0xdd, 0xdd}};

CBLVideo_Recv::CBLVideo_Recv() {
    SetErrorHandler([](const std::wstring &text) { AddLog(LOG_ERROR, L"[CBLVideo_Recv] %s", text.c_str()); });
    // The handler captures this, so the object must stay at its address while the control can
    // raise events.
    SetEventHandler([this](DISPID id, const classlib::ControlEventArgs &args) { OnEvent(id, args); });
}

BOOL CBLVideo_Recv::Create(HWND parent, const RECT &rect, UINT id, CBLVideo_RecvEvents *sink) {
    // Stored before the control exists, so an event raised during creation can already reach the
    // sink. It is a plain pointer that is not deleted here, and it stays set when creation fails.
    events = sink;
    return SUCCEEDED(CreateControl(kClsid, parent, rect, id)) ? TRUE : FALSE;
}

BOOL CBLVideo_Recv::CreateInPlaceOf(HWND dialog, UINT id, CBLVideo_RecvEvents *sink) {
    events = sink;
    return SUCCEEDED(CreateControlInPlaceOf(kClsid, dialog, id)) ? TRUE : FALSE;
}

void CBLVideo_Recv::OnEvent(DISPID id, const classlib::ControlEventArgs &a) {
    if (id != 1) {
        AddLog(LOG_DEBUG, L"[CBLVideo_Recv] event %ld not bound", id);
        return;
    }
    std::wstring why;
    if (!a.Matches("", why)) {
        AddLog(LOG_ERROR, L"[CBLVideo_Recv] event 1 (OnResize) dropped: %s", why.c_str());
        return;
    }
    // The sink is optional; without one the event is dropped silently.
    if (events)
        events->OnResize();
}

void CBLVideo_Recv::Reset() {
    CallVoid(1);
}
void CBLVideo_Recv::PutData(const void *data, long length) {
    // Only the address is passed, so the buffer must hold length bytes and stay valid throughout
    // the call.
    CallVoid(2, {DispArg::Address(data), DispArg::Long(length)});
}
void CBLVideo_Recv::SetNoVideo(BOOL noVideo) {
    // The ids have gaps, here from 2 to 6, so they cannot be derived from the order of the
    // methods.
    CallVoid(6, {DispArg::Bool(noVideo)});
}
BOOL CBLVideo_Recv::Initialize(long reserved) {
    return CallBool(7, {DispArg::Long(reserved)});
}
void CBLVideo_Recv::SetFlip(BOOL vertical, BOOL horizontal) {
    CallVoid(8, {DispArg::Bool(vertical), DispArg::Bool(horizontal)});
}
BOOL CBLVideo_Recv::LoadDecoder(const std::wstring &library, short codecIndex, const std::wstring &options) {
    return CallBool(11, {DispArg::String(library), DispArg::Short(codecIndex), DispArg::String(options)});
}
BOOL CBLVideo_Recv::Decode() {
    return CallBool(12);
}
std::wstring CBLVideo_Recv::GetRendererName() {
    return CallString(13);
}
void CBLVideo_Recv::SetCaption(const std::wstring &text) {
    CallVoid(14, {DispArg::String(text)});
}
BOOL CBLVideo_Recv::ShowCaption(BOOL show) {
    return CallBool(15, {DispArg::Bool(show)});
}
BOOL CBLVideo_Recv::SetVoiceLevel(short level) {
    return CallBool(16, {DispArg::Short(level)});
}
BOOL CBLVideo_Recv::ShowOverlay(BOOL show) {
    return CallBool(17, {DispArg::Bool(show)});
}
void CBLVideo_Recv::SetCaptionLarge(BOOL large) {
    CallVoid(19, {DispArg::Bool(large)});
}
void CBLVideo_Recv::SetCaptionPosition(short position) {
    CallVoid(20, {DispArg::Short(position)});
}
// Width and height are passed as short, which limits each to 32767.
BOOL CBLVideo_Recv::SetStillImage(const void *pixels, long size, short width, short height) {
    return CallBool(
        21, {DispArg::Address(pixels), DispArg::Long(size), DispArg::Short(width), DispArg::Short(height)});
}
