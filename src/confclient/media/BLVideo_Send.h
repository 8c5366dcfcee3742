// CBLVideo_Send: the wrapper of the outside video control ("BLVideoU.ocx") in send mode: it opens
// a camera or plays a media file, previews it in its own window and hands every frame to the
// host as an event. Hosted by the outgoing video windows and the setup wizard; calls go by
// dispatch id. Owner: the hosting window; thread: the user-interface thread. When the control
// cannot be created the failure is logged once and every call answers its failure value.
#pragma once

#include "classlib/ControlHost.h"

#include <cstdint>
#include <string>

// The send control's events. Buffers are valid only during the call.
class CBLVideo_SendEvents {
public:
    virtual ~CBLVideo_SendEvents() = default;
    // One captured or played frame; position: the media position in seconds.
    virtual void OnFrame(const void * /*data*/, long /*length*/, const std::wstring & /*format*/,
                         long /*width*/, long /*height*/, long /*position*/) {}
    // One sound packet of the playing file.
    virtual void OnMediaPosition(const void * /*data*/, long /*length*/, long /*position*/) {}
    virtual void OnMediaEnd() {}
};

class CBLVideo_Send : public classlib::CControlHost {
public:
    static const CLSID kClsid;
    // GetErrorCode after OpenCamera found no camera.
    static constexpr long kErrorNoCamera = static_cast<long>(0xA0020003);

    CBLVideo_Send();

    BOOL Create(HWND parent, const RECT &rect, UINT id, CBLVideo_SendEvents *events);
    // The same in place of the dialog's placeholder child with that id (see CControlHost).
    BOOL CreateInPlaceOf(HWND dialog, UINT id, CBLVideo_SendEvents *events);
    void SetEvents(CBLVideo_SendEvents *sink) { events = sink; }

    BOOL OpenCamera(short device, short width, short height, long crossbarPin, BOOL deinterlace,
                    short reserved);                     // 1
    BOOL ShowPropertyPage();                             // 5
    void SetFlip(BOOL vertical, BOOL horizontal);        // 8
    long GetErrorCode();                                 // 9
    std::wstring GetErrorText();                         // 10
    void SetDeinterlace(BOOL on);                        // 11
    BOOL SelectCrossbarInput(long pin);                  // 13
    std::wstring GetRendererName();                      // 15
    void SetSourceChannel(short reserved, long channel); // 16
    BOOL OpenMediaFile(const std::wstring &path);        // 17
    BOOL SeekMedia(long seconds);                        // 18
    BOOL SetMediaVolume(short volume);                   // 19
    long GetMediaPosition();                             // 21
    short GetMediaState();                               // 22: 3 playing, 4 paused, 0/2/5 stopped
    BOOL PlayMedia();                                    // 23
    BOOL PauseMedia();                                   // 24
    BOOL StopMedia();                                    // 25
    void SetSourceMode(short mode);                      // 26: 0 live, 1 or 2 still
    void SetFrameRate(short fps);                        // 27
    // The control's MediaInfo: 7 32-bit words, valid until the next call; null on failure.
    const uint32_t *GetMediaInfo();                                               // 28
    BOOL SeekMediaBy(long deltaSeconds);                                          // 29
    void SetFrameRateLimit(short fps);                                            // 30
    void SetCaption(const std::wstring &text);                                    // 31
    BOOL ShowCaption(BOOL show);                                                  // 32
    BOOL SetVoiceLevel(short level);                                              // 33
    BOOL ShowOverlay(BOOL show);                                                  // 34
    void SetCaptionLarge(BOOL large);                                             // 36
    void SetCaptionPosition(short position);                                      // 37
    BOOL SetStillImage(const void *pixels, long size, short width, short height); // 38

private:
    void OnEvent(DISPID id, const classlib::ControlEventArgs &args);

    CBLVideo_SendEvents *events = nullptr;
};
