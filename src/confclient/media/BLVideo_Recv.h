// CBLVideo_Recv: the wrapper of the outside video control ("BLVideoU.ocx") in receive mode: one
// remote stream, fed packet by packet, decoded and drawn in the control's own window. Hosted by
// the received-video windows; calls go by dispatch id. Owner: the hosting window; thread: the
// user-interface thread. When the control cannot be created the failure is logged once and
// every call answers its failure value.
#pragma once

#include "classlib/ControlHost.h"

#include <string>

class CBLVideo_RecvEvents {
public:
    virtual ~CBLVideo_RecvEvents() = default;
    // The picture size changed: the host refits the control.
    virtual void OnResize() {}
};

class CBLVideo_Recv : public classlib::CControlHost {
public:
    static const CLSID kClsid;

    CBLVideo_Recv();

    BOOL Create(HWND parent, const RECT &rect, UINT id, CBLVideo_RecvEvents *events);
    // The same in place of the dialog's placeholder child with that id (see CControlHost).
    BOOL CreateInPlaceOf(HWND dialog, UINT id, CBLVideo_RecvEvents *events);
    void SetEvents(CBLVideo_RecvEvents *sink) { events = sink; }

    void Reset();                                                                                 // 1
    void PutData(const void *data, long length);                                                  // 2
    void SetNoVideo(BOOL noVideo);                                                                // 6
    BOOL Initialize(long reserved);                                                               // 7
    void SetFlip(BOOL vertical, BOOL horizontal);                                                 // 8
    BOOL LoadDecoder(const std::wstring &library, short codecIndex, const std::wstring &options); // 11
    BOOL Decode();                                                                                // 12
    std::wstring GetRendererName();                                                               // 13
    void SetCaption(const std::wstring &text);                                                    // 14
    BOOL ShowCaption(BOOL show);                                                                  // 15
    BOOL SetVoiceLevel(short level);                                                              // 16
    BOOL ShowOverlay(BOOL show);                                                                  // 17
    void SetCaptionLarge(BOOL large);                                                             // 19
    void SetCaptionPosition(short position);                                                      // 20
    BOOL SetStillImage(const void *pixels, long size, short width, short height);                 // 21

private:
    void OnEvent(DISPID id, const classlib::ControlEventArgs &args);

    CBLVideo_RecvEvents *events = nullptr;
};
