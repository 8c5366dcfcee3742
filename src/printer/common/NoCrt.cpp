// The printer libraries run inside the print spooler and link no C runtime DLL: they import
// only system libraries. What the compiler expects of a C runtime is here, over the process heap.
// Built with -fno-builtin so that these loops are not turned back into calls to themselves.
#include <windows.h>

#include <intrin.h>

#include <cstddef>
#include <new>

extern "C" {

void *memset(void *destination, int value, size_t bytes) {
    __stosb(static_cast<unsigned char *>(destination), static_cast<unsigned char>(value), bytes);
    return destination;
}

void *memcpy(void *destination, const void *source, size_t bytes) {
    __movsb(static_cast<unsigned char *>(destination), static_cast<const unsigned char *>(source), bytes);
    return destination;
}

void *memmove(void *destination, const void *source, size_t bytes) {
    auto *to = static_cast<unsigned char *>(destination);
    const auto *from = static_cast<const unsigned char *>(source);
    if (to <= from || to >= from + bytes) {
        __movsb(to, from, bytes);
    } else {
        while (bytes > 0) {
            --bytes;
            to[bytes] = from[bytes];
        }
    }
    return destination;
}

int memcmp(const void *left, const void *right, size_t bytes) {
    const auto *a = static_cast<const unsigned char *>(left);
    const auto *b = static_cast<const unsigned char *>(right);
    for (size_t i = 0; i < bytes; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

size_t strlen(const char *text) {
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

// A pure virtual call means a broken object: end the process rather than run on.
void __cxa_pure_virtual() {
    __builtin_trap();
}

} // extern "C"

// The libraries allocate through New/Delete (Owners.h), which report a failure; a plain new that
// cannot be satisfied has no exception to throw here, so it ends the process.
void *operator new(size_t bytes) {
    void *block = ::HeapAlloc(::GetProcessHeap(), 0, bytes ? bytes : 1);
    if (!block)
        __builtin_trap();
    return block;
}

void operator delete(void *block) noexcept {
    if (block)
        ::HeapFree(::GetProcessHeap(), 0, block);
}

void operator delete(void *block, size_t) noexcept {
    if (block)
        ::HeapFree(::GetProcessHeap(), 0, block);
}
