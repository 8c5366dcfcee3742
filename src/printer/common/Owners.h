// Owners of what the printer libraries allocate and open. The libraries link no C runtime, so
// objects live on the process heap through New/Delete, which report a failure as nullptr.
#pragma once

#include <windows.h>

#include <cstddef>
#include <new>
#include <utility>

namespace vip {

// Makes a T on the process heap; nullptr when the heap cannot give the memory.
template <class T, class... Args> T *New(Args &&...args) {
    void *block = ::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(T));
    return block ? ::new (block) T(std::forward<Args>(args)...) : nullptr;
}

template <class T> void Delete(T *object) {
    if (object) {
        object->~T();
        ::HeapFree(::GetProcessHeap(), 0, object);
    }
}

// A zero-filled byte block of the process heap.
class HeapBytes {
public:
    HeapBytes() = default;
    explicit HeapBytes(size_t bytes)
        : data(bytes ? static_cast<BYTE *>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, bytes))
                     : nullptr),
          size(data ? bytes : 0) {}
    ~HeapBytes() { Free(); }
    HeapBytes(HeapBytes &&other) noexcept : data(other.data), size(other.size) {
        other.data = nullptr;
        other.size = 0;
    }
    HeapBytes &operator=(HeapBytes &&other) noexcept {
        if (this != &other) {
            Free();
            data = std::exchange(other.data, nullptr);
            size = std::exchange(other.size, 0);
        }
        return *this;
    }
    HeapBytes(const HeapBytes &) = delete;
    HeapBytes &operator=(const HeapBytes &) = delete;

    BYTE *Get() const { return data; }
    size_t Size() const { return size; }
    explicit operator bool() const { return data != nullptr; }
    template <class T> T *As() const { return reinterpret_cast<T *>(data); }

private:
    void Free() {
        if (data)
            ::HeapFree(::GetProcessHeap(), 0, data);
        data = nullptr;
        size = 0;
    }
    BYTE *data = nullptr;
    size_t size = 0;
};

// A kernel handle closed with CloseHandle; both null and INVALID_HANDLE_VALUE mean none.
class KernelHandle {
public:
    KernelHandle() = default;
    explicit KernelHandle(HANDLE handle) : handle(handle) {}
    ~KernelHandle() { Close(); }
    KernelHandle(const KernelHandle &) = delete;
    KernelHandle &operator=(const KernelHandle &) = delete;

    HANDLE Get() const { return handle; }
    explicit operator bool() const { return handle && handle != INVALID_HANDLE_VALUE; }
    void Close() {
        if (*this)
            ::CloseHandle(handle);
        handle = nullptr;
    }

private:
    HANDLE handle = nullptr;
};

// Holds an SRW lock exclusively for its scope.
class ExclusiveLock {
public:
    explicit ExclusiveLock(SRWLOCK &lock) : lock(lock) { ::AcquireSRWLockExclusive(&lock); }
    ~ExclusiveLock() { ::ReleaseSRWLockExclusive(&lock); }
    ExclusiveLock(const ExclusiveLock &) = delete;
    ExclusiveLock &operator=(const ExclusiveLock &) = delete;

private:
    SRWLOCK &lock;
};

} // namespace vip
