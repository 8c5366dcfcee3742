/*
 * Runs an encoder that lives in a loadable library and can be replaced between frames. Open loads
 * the factory export that GetCodecExportName gives, hands over the options, then initialises;
 * Reconfigure repeats this on a new object from the names and settings kept here. Encode passes a
 * picture through and checks the description that comes back. One lock covers the codec and its
 * settings, while RequestKeyFrame can also work without it.
 */
#include "BLCodecAbstract.h"

#include <cwchar>

namespace {
constexpr wchar_t kSourceFile[] = L"BLCodecAbstract.cpp";
constexpr wchar_t kNotInitText[] = L"The object is not initialized.";
constexpr wchar_t kBadOutputText[] =
    L"The codec described output beyond its buffer: %u packets, %u bytes in %d.";

// Callers have checked that the text fits.
void CopyName(wchar_t (&to)[MAX_PATH], const wchar_t *from) {
    if (!from)
        return;
    const size_t n = ::wcsnlen(from, MAX_PATH - 1);
    ::wmemcpy(to, from, n);
    to[n] = L'\0';
}
} // namespace

// The position in the table is the codec index, so 6 gives GetH264Encoder and the order must stay.
// Index 0 and those past 8 give NULL.
const wchar_t *GetCodecExportName(uint16_t index) {
    static const wchar_t *const kNames[] = {
        nullptr,
        L"GetH263RtpEncoder",
        L"GetH264RtpEncoder",
        L"GetH263RtpDecoder",
        L"GetH264RtpDecoder",
        L"GetH263Encoder",
        L"GetH264Encoder",
        L"GetH263Decoder",
        L"GetH264Decoder",
    };
    return index < sizeof(kNames) / sizeof(kNames[0]) ? kNames[index] : nullptr;
}

CBLEncoder::~CBLEncoder() {
    CBLAutoFinalizeAccessor guard(&lock);
    open = false;
    codec.Release();
}

// The text goes in as an argument, so a percent sign in it is not read as a format. The
// CBLErrorText has to outlive the call, as its text points into its own holder.
BOOL CBLEncoder::RecordError(HRESULT code, const wchar_t *sourceFile, int sourceLine, const wchar_t *text) {
    if (code == 0)
        return TRUE;
    if (text)
        return SetErrorInfo(code, sourceFile, sourceLine, L"%s", text);
    CBLErrorText system(code, nullptr);
    return SetErrorInfo(code, sourceFile, sourceLine, L"%s", system.text ? system.text : L"");
}

BOOL CBLEncoder::RecordLoadError(int sourceLine) {
    CBLErrorText text;
    const HRESULT hr = text.FromLastError();
    // A loader that failed without saying why still fails.
    return RecordError(hr ? hr : E_FAIL, kSourceFile, sourceLine, text.text);
}

// Must run before the codec is released, as code and text are both asked of that object.
BOOL CBLEncoder::RecordCodecError(IBLObject *codecObject, int sourceLine) {
    const HRESULT hr = codecObject ? codecObject->GetLastErrorCode() : E_FAIL;
    const wchar_t *text = codecObject ? codecObject->GetLastErrorText() : nullptr;
    // A codec that fails without a code still fails.
    return RecordError(hr ? hr : E_FAIL, kSourceFile, sourceLine, text);
}

// Rounds up to a multiple of 16: 1080 becomes 1088, 176 stays. 0 keeps the stored size, so a
// caller can leave a dimension unchanged.
void CBLEncoder::RoundSize(int32_t value, uint16_t &stored) {
    const int32_t rounded = (value + 15) / 16 * 16;
    if (rounded != 0)
        stored = static_cast<uint16_t>(rounded);
}

// Hands the option text to the new codec object; on failure the object is ended.
BOOL CBLEncoder::ApplyOptions(const wchar_t *optionText) {
    if (codec->SetOption(optionText))
        return TRUE;
    RecordCodecError(codec.Get(), __LINE__);
    codec.Release();
    return FALSE;
}

// Starts the new codec object with the stored values; on failure the object is ended.
BOOL CBLEncoder::InitCodec() {
    const CodecInitParams params = {fps, kbps * 1000, kCodecMaxPayload, width, height};
    if (!codec->Init(params)) {
        RecordCodecError(codec.Get(), __LINE__);
        codec.Release();
        return FALSE;
    }
    // Set last, so that RequestKeyFrame skips the lock only once a codec is initialised.
    open = true;
    return TRUE;
}

BOOL CBLEncoder::Open(const wchar_t *libraryPath, uint16_t codecIndex, const wchar_t *optionText,
                      int32_t newWidth, int32_t newHeight) {
    CBLAutoFinalizeAccessor guard(&lock);
    // The old object has to go first: with one held, Load makes nothing new and just compares
    // names. A failed Open therefore leaves no codec.
    open = false;
    codec.Release();
    library[0] = exportName[0] = options[0] = L'\0';
    const wchar_t *name = GetCodecExportName(codecIndex);
    if (!name) {
        ::SetLastError(ERROR_PROC_NOT_FOUND);
        return RecordLoadError(__LINE__);
    }
    // The options are kept for Reconfigure in a fixed field: a longer text is refused, never cut.
    if (optionText && ::wcslen(optionText) >= MAX_PATH)
        return RecordError(E_INVALIDARG, kSourceFile, __LINE__, L"The option text is too long.");
    if (!codec.Load(libraryPath, name))
        return RecordLoadError(__LINE__);
    // Releasing the codec wipes the names its pointer remembers, so Reconfigure needs these
    // copies.
    CopyName(library, libraryPath);
    CopyName(exportName, name);
    CopyName(options, optionText);
    RoundSize(newWidth, width);
    RoundSize(newHeight, height);
    if (optionText && !ApplyOptions(optionText))
        return FALSE;
    return InitCodec();
}

// Zero arguments keep the stored values. New ones are stored before the reload and stay even if it
// fails; the codec is then gone and Open is needed again.
BOOL CBLEncoder::Reconfigure(int16_t newKbps, int16_t newFps, int16_t newWidth, int16_t newHeight) {
    CBLAutoFinalizeAccessor guard(&lock);
    if (!codec)
        return RecordError(CBLEncoder_E_NOTINIT, kSourceFile, __LINE__, kNotInitText);
    if (newKbps != 0)
        kbps = newKbps;
    if (newFps != 0)
        fps = newFps;
    RoundSize(newWidth, width);
    RoundSize(newHeight, height);
    open = false;
    codec.Release();
    if (!codec.Load(library, exportName))
        return RecordLoadError(__LINE__);
    if (options[0] && !ApplyOptions(options))
        return FALSE;
    return InitCodec();
}

BOOL CBLEncoder::Encode(int32_t pictureWidth, int32_t pictureHeight, const wchar_t *format, int32_t inputSize,
                        const void *input, void *outputBuffer) {
    CBLAutoFinalizeAccessor guard(&lock);
    if (!codec)
        return RecordError(CBLEncoder_E_NOTINIT, kSourceFile, __LINE__, kNotInitText);
    const LONG requests = keyFrameRequest.load();
    const ImageDesc desc = {pictureWidth, pictureHeight, format, requests != 0 ? 1 : 0};
    output.count = 0;
    output.keyFrame = FALSE;
    // inputSize is also given as the room in outputBuffer, so the caller must provide at least
    // that many bytes there.
    if (!codec->Encode(input, inputSize, desc, outputBuffer, inputSize, &output)) {
        output.count = 0;
        return RecordCodecError(codec.Get(), __LINE__);
    }
    // The caller walks count sizes through the buffer: a description beyond the record or the
    // buffer is refused here, before anyone reads it.
    uint64_t total = 0;
    const uint32_t count = output.count;
    // The bound keeps the loop within the packet limit whatever count says, and the 64-bit sum
    // does not wrap at 4 GiB and pass as small.
    for (uint32_t i = 0; i < count && i < kCodecMaxPackets; ++i)
        total += output.sizes[i];
    if (count > kCodecMaxPackets || inputSize < 0 || total > static_cast<uint64_t>(inputSize)) {
        output.count = 0;
        output.keyFrame = FALSE;
        return SetErrorInfo(CBLEncoder_E_BADOUTPUT, kSourceFile, __LINE__, kBadOutputText, count,
                            static_cast<unsigned>(total > 0xFFFFFFFFull ? 0xFFFFFFFFull : total), inputSize);
    }
    if (output.keyFrame) {
        // Only the requests this frame saw are answered; one made meanwhile stays set.
        LONG seen = requests;
        // With 2 requests seen and a third made during the encode, the counter is 3, the exchange
        // fails, and the next frame asks for a key frame again.
        keyFrameRequest.compare_exchange_strong(seen, 0);
    }
    return TRUE;
}

// With the codec open this does not wait for a running Encode. Otherwise it takes the lock, so a
// request made during a Reconfigure that succeeds still counts.
void CBLEncoder::RequestKeyFrame() {
    if (open.load()) {
        keyFrameRequest.fetch_add(1);
        return;
    }
    CBLAutoFinalizeAccessor guard(&lock);
    if (codec)
        keyFrameRequest.fetch_add(1);
    else
        RecordError(CBLEncoder_E_NOTINIT, kSourceFile, __LINE__, kNotInitText);
}
