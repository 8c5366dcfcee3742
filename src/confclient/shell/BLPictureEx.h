// A picture (GIF, JPEG, BMP and the like) read through the OLE picture loader from a file or a
// resource of the language library, drawn at any size; every skin image is one. Owned by the
// window that shows it; UI thread (the thread must have initialised COM or OLE).
#pragma once

#include "classlib/SubclassWnd.h"

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Gdiplus {
class GpImage;
}

class CBLPictureEx {
public:
    CBLPictureEx() = default;
    virtual ~CBLPictureEx();
    CBLPictureEx(const CBLPictureEx &) = delete;
    CBLPictureEx &operator=(const CBLPictureEx &) = delete;

    // FALSE for an empty path or a file the loader cannot read; a previous picture is released.
    BOOL LoadFromFile(const wchar_t *path);
    // Opens a stream over a copy of the resource (released with the stream).
    BOOL LoadResourceStream(HINSTANCE module, const wchar_t *type, UINT id, DWORD *size);
    BOOL LoadFromResource(HINSTANCE module, const wchar_t *type, UINT id);
    // Renders the whole picture into (x, y, cx, cy); -1 keeps the stored size, another value
    // becomes the stored size. flip renders it upside down. FALSE without a picture.
    BOOL Draw(HDC dc, int x, int y, int cx = -1, int cy = -1, BOOL flip = FALSE);
    void Release();
    BOOL IsLoaded() const { return picture != nullptr; }

    IPicture *picture = nullptr;
    IStream *stream = nullptr;
    int width = 0;
    int height = 0;
    int himetricWidth = 0;
    int himetricHeight = 0;

private:
    BOOL LoadFromStream(IStream *source);
};

// Loading of skin pictures by file name from the skin folder. The session supplies its own
// loader (the skin or skinplay folder of the program); until then the kit looks in "skin"
// beside the program. Returns the picture's load result, 0 when there is no such file (the
// picture is then unchanged).
using SkinImageLoader = std::function<BOOL(const wchar_t *fileName, CBLPictureEx *picture)>;
void SetSkinImageLoader(SkinImageLoader loader);
BOOL LoadKitSkinImage(const wchar_t *fileName, CBLPictureEx *picture);

// An animated picture shown by a static control: the frames of a GIF (any picture GDI+ reads)
// played in the control's client area, each for its own delay, looping. Owned by its dialog; UI
// thread. GDI+ is started for the object's lifetime.
class CPictureEx : public classlib::CSubclassWnd {
public:
    CPictureEx();
    ~CPictureEx() override;

    // FALSE, nothing kept, when the resource is missing or GDI+ cannot read it.
    BOOL Load(HINSTANCE module, const wchar_t *type, UINT id);
    // Starts playing in the attached control (the first frame at once). FALSE without a picture
    // or control.
    BOOL Draw();
    void Stop();
    BOOL IsLoaded() const { return image != nullptr; }
    BOOL IsPlaying() const { return playing; }
    SIZE GetSize() const { return size; }
    UINT FrameCount() const { return frameCount; }
    UINT CurrentFrame() const { return frame; }
    // Delay of a frame in milliseconds (at least 20, as browsers play 0-delay GIFs).
    UINT FrameDelay(UINT index) const;

    // Shows the next frame and arms the timer for it (the timer's handler).
    void NextFrame();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Unload();
    void PaintFrame(HDC dc);

    Gdiplus::GpImage *image = nullptr;
    IStream *source = nullptr; // GDI+ reads the frames from it while the image lives
    ULONG_PTR gdiplusToken = 0;
    bool gdiplusStarted = false;
    std::vector<UINT> delays;
    SIZE size = {};
    UINT frameCount = 0;
    UINT frame = 0;
    BOOL playing = FALSE;
};
