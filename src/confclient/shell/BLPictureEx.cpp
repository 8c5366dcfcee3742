#include "BLPictureEx.h"

#include "ConfClientApp.h"
#include "StartupHelpers.h"

#include "classlib/Unique.h"

#include <utility>
#include <vector>

namespace {

constexpr int kDefaultDpi = 96;
constexpr int kHimetricPerInch = 2540;

struct GlobalTraits {
    static HGLOBAL Invalid() { return nullptr; }
    static bool IsValid(HGLOBAL h) { return h != nullptr; }
    static void Close(HGLOBAL h) { ::GlobalFree(h); }
};
using UniqueGlobal = classlib::Unique<HGLOBAL, GlobalTraits>;

// Movable global memory holding a copy of the bytes, with a stream that frees it on release.
IStream *StreamOverCopy(const void *bytes, size_t size) {
    UniqueGlobal memory(::GlobalAlloc(GMEM_MOVEABLE, size));
    if (!memory)
        return nullptr;
    void *dest = ::GlobalLock(memory.Get());
    if (!dest)
        return nullptr;
    memcpy(dest, bytes, size);
    ::GlobalUnlock(memory.Get());
    IStream *stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(memory.Get(), TRUE, &stream)))
        return nullptr;
    (void)memory.Release(); // the stream owns it now
    return stream;
}

SkinImageLoader &SkinLoader() {
    static SkinImageLoader loader;
    return loader;
}

} // namespace

CBLPictureEx::~CBLPictureEx() {
    Release();
}

void CBLPictureEx::Release() {
    if (picture) {
        picture->Release();
        picture = nullptr;
    }
    if (stream) {
        stream->Release();
        stream = nullptr;
    }
}

BOOL CBLPictureEx::LoadFromStream(IStream *source) {
    IPicture *loaded = nullptr;
    if (FAILED(::OleLoadPicture(source, 0, FALSE, IID_IPicture, reinterpret_cast<void **>(&loaded))) ||
        !loaded)
        return FALSE;
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    loaded->get_Width(&hmWidth);
    loaded->get_Height(&hmHeight);
    picture = loaded;
    himetricWidth = static_cast<int>(hmWidth);
    himetricHeight = static_cast<int>(hmHeight);
    // The screen's DPI read at start-up; 0 when it could not be read, then 96 is meant.
    if (g_nLogPixelsX == 0)
        g_nLogPixelsX = kDefaultDpi;
    if (g_nLogPixelsY == 0)
        g_nLogPixelsY = kDefaultDpi;
    width = ::MulDiv(himetricWidth, g_nLogPixelsX, kHimetricPerInch);
    height = ::MulDiv(himetricHeight, g_nLogPixelsY, kHimetricPerInch);
    return TRUE;
}

BOOL CBLPictureEx::LoadFromFile(const wchar_t *path) {
    Release();
    if (!path || !*path)
        return FALSE;
    classlib::UniqueHandle file(
        ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return FALSE;
    LARGE_INTEGER size = {};
    // Skin pictures are small; anything past 64 MB is not a picture of ours.
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > (64 << 20))
        return FALSE;
    std::vector<BYTE> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
        read != bytes.size())
        return FALSE;
    IStream *source = StreamOverCopy(bytes.data(), bytes.size());
    if (!source)
        return FALSE;
    const BOOL ok = LoadFromStream(source);
    source->Release();
    return ok;
}

BOOL CBLPictureEx::LoadResourceStream(HINSTANCE module, const wchar_t *type, UINT id, DWORD *size) {
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!info)
        return FALSE;
    const DWORD bytes = ::SizeofResource(module, info);
    HGLOBAL data = ::LoadResource(module, info);
    const void *view = data ? ::LockResource(data) : nullptr;
    if (!view || bytes == 0)
        return FALSE;
    IStream *opened = StreamOverCopy(view, bytes);
    if (!opened)
        return FALSE;
    if (stream)
        stream->Release();
    stream = opened;
    if (size)
        *size = bytes;
    return TRUE;
}

BOOL CBLPictureEx::LoadFromResource(HINSTANCE module, const wchar_t *type, UINT id) {
    Release();
    DWORD size = 0;
    if (!LoadResourceStream(module, type, id, &size))
        return FALSE;
    if (!LoadFromStream(stream)) {
        Release();
        return FALSE;
    }
    return TRUE;
}

BOOL CBLPictureEx::Draw(HDC dc, int x, int y, int cx, int cy, BOOL flip) {
    if (!picture)
        return FALSE;
    OLE_HANDLE paletteHandle = 0;
    HPALETTE previousPalette = nullptr;
    if (SUCCEEDED(picture->get_hPal(&paletteHandle)) && paletteHandle) {
        previousPalette =
            ::SelectPalette(dc, reinterpret_cast<HPALETTE>(static_cast<UINT_PTR>(paletteHandle)), FALSE);
        ::RealizePalette(dc);
    }
    if (cx == -1)
        cx = width;
    else
        width = cx;
    if (cy == -1)
        cy = height;
    else
        height = cy;
    // The picture's y axis runs upwards in HIMETRIC: starting at its height with a negative
    // extent draws it upright; starting at 0 with a positive extent flips it.
    const HRESULT hr =
        flip ? picture->Render(dc, x, y, cx, cy, 0, 0, himetricWidth, himetricHeight, nullptr)
             : picture->Render(dc, x, y, cx, cy, 0, himetricHeight, himetricWidth, -himetricHeight, nullptr);
    if (previousPalette)
        ::SelectPalette(dc, previousPalette, FALSE);
    return SUCCEEDED(hr);
}

void SetSkinImageLoader(SkinImageLoader loader) {
    SkinLoader() = std::move(loader);
}

BOOL LoadKitSkinImage(const wchar_t *fileName, CBLPictureEx *picture) {
    if (SkinLoader())
        return SkinLoader()(fileName, picture);
    const std::wstring path = GetProgramFolderPath() + L"\\skin\\" + fileName;
    if (!FileExists(path))
        return 0;
    return picture->LoadFromFile(path.c_str());
}
