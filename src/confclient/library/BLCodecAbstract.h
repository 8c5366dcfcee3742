// The codec object framework: codec libraries are loaded at run time, each factory export makes
// one object of the family (IBLObject), and the client drives encoders through IBLVideoEncoder
// and the image flipper through IIppFlipper. CBLEncoder wraps one encoder object with its
// settings and a lock, so one thread may reconfigure it while another encodes. The stand-in
// codec libraries are built against this header, so the interfaces' tables and type
// information agree on both sides of the library boundary.
#pragma once

#include "BLCUtil.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

// Codec indexes of the factory table; any other index names no factory.
enum : uint16_t {
    kCodecH263RtpEncoder = 1,
    kCodecH264RtpEncoder = 2,
    kCodecH263RtpDecoder = 3,
    kCodecH264RtpDecoder = 4,
    kCodecH263Encoder = 5,
    kCodecH264Encoder = 6,
    kCodecH263Decoder = 7,
    kCodecH264Decoder = 8,
};

// The factory export of a codec index, NULL for an index outside the table.
const wchar_t *GetCodecExportName(uint16_t index);

// Every factory export: no arguments, one new object of the family or NULL.
using BLObjectFactory = IBLObject *(__cdecl *)();

constexpr uint32_t kCodecMaxPackets = 1024;
constexpr int32_t kCodecMaxPayload = 1350;

// Codec errors the framework records itself.
constexpr HRESULT CBLEncoder_E_NOTINIT = static_cast<HRESULT>(0xA0000002);
// The codec said it succeeded but described output that does not fit the buffer it was given.
constexpr HRESULT CBLEncoder_E_BADOUTPUT = static_cast<HRESULT>(0xA0000003);

#pragma pack(push, 4)
// Handed by value to IBLVideoCodec::Init.
struct CodecInitParams {
    int32_t frameRate;      // frames per second
    int32_t bitRate;        // bits per second
    int32_t maxPayloadSize; // bytes of one packet
    int32_t width;          // multiples of 16
    int32_t height;
};

// One picture's description, by value.
struct ImageDesc {
    int32_t width;
    int32_t height; // negative for a top-down picture in flipper calls
    const wchar_t *format;
    // Encoder: 1 = the next output must be a key frame. Flipper: no value (0).
    int32_t keyFrame;
};

// What one Encode produced: the packets lie back to back in the output buffer.
struct EncodeOutput {
    uint32_t count;
    uint32_t sizes[kCodecMaxPackets];
    BOOL keyFrame;
};
#pragma pack(pop)

static_assert(sizeof(CodecInitParams) == 20, "the codec's start parameters are 20 bytes");
static_assert(sizeof(EncodeOutput) == 4 + 4 * kCodecMaxPackets + 4, "the encoder's output record");
#ifndef _WIN64
static_assert(sizeof(ImageDesc) == 16, "a picture description is 16 bytes in the 32-bit program");
#endif

// Starts and feeds one video codec.
class IBLVideoCodec {
public:
    virtual BOOL Init(CodecInitParams params) = 0;
    // capacity is the output buffer's size in bytes; the codec fills *output.
    virtual BOOL Encode(const void *input, int32_t inputSize, ImageDesc desc, void *outputBuffer,
                        int32_t capacity, EncodeOutput *output) = 0;

protected:
    virtual ~IBLVideoCodec() = default;
};

// The encoder objects of the codec libraries.
class IBLVideoEncoder : public virtual IBLObject, public virtual IBLVideoCodec {
public:
    // Option text of the codec ("speed=1;" and the like).
    virtual BOOL SetOption(const wchar_t *options) = 0;

protected:
    ~IBLVideoEncoder() override = default;
};

// The picture base of the image objects.
class IBLImageProcessor {
public:
    virtual BOOL Prepare(ImageDesc source, ImageDesc destination) = 0;
    virtual BOOL Convert(const void *source, int32_t sourceSize, ImageDesc sourceDesc, void *destination,
                         int32_t destinationSize, ImageDesc destinationDesc) = 0;

protected:
    virtual ~IBLImageProcessor() = default;
};

// Turns a bottom-up 32-bit picture into a top-down one of the same size.
class IIppFlipper : public virtual IBLObject, public virtual IBLImageProcessor {
protected:
    ~IIppFlipper() override = default;
};

using IIppFlipperPtr = CBLObjectPtr<IIppFlipper>;

// The lock interface of the framework's guards.
class IBLAutoFinalize {
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual ~IBLAutoFinalize() = default;
};

// A critical section (spin count 0) behind IBLAutoFinalize.
class CBLLockCS final : public IBLAutoFinalize {
public:
    CBLLockCS() { ::InitializeCriticalSectionAndSpinCount(&section, 0); }
    ~CBLLockCS() override { ::DeleteCriticalSection(&section); }
    CBLLockCS(const CBLLockCS &) = delete;
    CBLLockCS &operator=(const CBLLockCS &) = delete;
    void Lock() override { ::EnterCriticalSection(&section); }
    void Unlock() override { ::LeaveCriticalSection(&section); }

private:
    CRITICAL_SECTION section;
};

// Holds the lock for its own lifetime.
class CBLAutoFinalizeAccessor {
public:
    explicit CBLAutoFinalizeAccessor(IBLAutoFinalize *lock) : lock(lock) { lock->Lock(); }
    ~CBLAutoFinalizeAccessor() { lock->Unlock(); }
    CBLAutoFinalizeAccessor(const CBLAutoFinalizeAccessor &) = delete;
    CBLAutoFinalizeAccessor &operator=(const CBLAutoFinalizeAccessor &) = delete;

private:
    IBLAutoFinalize *lock;
};

// One codec object with its settings. Open, Reconfigure, Encode and the destructor take the
// lock; RequestKeyFrame may come from any thread at any time.
class CBLEncoder : public CBLObjectImpl {
public:
    CBLEncoder() = default;
    ~CBLEncoder() override;

    // Loads the codec of this index from the library (by full path; a bare name means the
    // program's folder), applies the options, starts it at the size rounded up to multiples of
    // 16 (0 keeps the size before).
    BOOL Open(const wchar_t *library, uint16_t codecIndex, const wchar_t *options, int32_t width,
              int32_t height);
    // Starts a new codec object with these settings; 0 keeps a value.
    BOOL Reconfigure(int16_t kbps, int16_t fps, int16_t width, int16_t height);
    // Encodes one picture into outputBuffer, whose capacity is inputSize bytes; the packets'
    // sizes are in LastOutput() afterwards.
    BOOL Encode(int32_t width, int32_t height, const wchar_t *format, int32_t inputSize, const void *input,
                void *outputBuffer);
    // The next output that can be a key frame is one.
    void RequestKeyFrame();
    // Records a failure (the system text of the code when text is NULL); FALSE, or TRUE for 0.
    BOOL RecordError(HRESULT code, const wchar_t *sourceFile, int sourceLine, const wchar_t *text);

    const EncodeOutput &LastOutput() const { return output; }
    bool KeyFrameRequested() const { return keyFrameRequest.load() != 0; }
    int32_t FrameRate() const { return fps; }
    int32_t Kbps() const { return kbps; }
    uint16_t Width() const { return width; }
    uint16_t Height() const { return height; }

private:
    BOOL RecordCodecError(IBLObject *codecObject, int sourceLine);
    BOOL RecordLoadError(int sourceLine);
    BOOL ApplyOptions(const wchar_t *optionText);
    BOOL InitCodec();
    static void RoundSize(int32_t value, uint16_t &stored);

    CBLObjectPtr<IBLVideoEncoder> codec;
    CBLLockCS lock;
    int32_t fps = 5;
    int32_t kbps = 64;
    uint16_t width = 0;
    uint16_t height = 0;
    // Non-zero while a key frame is wanted; a request counts up, so an output clears only the
    // requests it saw and one that arrives during an Encode survives it.
    std::atomic<LONG> keyFrameRequest{0};
    EncodeOutput output = {};
    wchar_t library[MAX_PATH] = {};
    wchar_t exportName[MAX_PATH] = {};
    wchar_t options[MAX_PATH] = {};
    // Mirrors "a codec object exists" for RequestKeyFrame, which runs without the lock.
    std::atomic<bool> open{false};
};
