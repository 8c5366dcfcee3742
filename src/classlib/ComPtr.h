// Owners for COM objects, BSTRs and VARIANTs, for the ActiveX host and its callers.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

#include <string>

namespace classlib {

// Holds one reference to a COM interface; move-only, released at destruction.
template <typename T> class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Takes a new reference of its own.
    explicit ComPtr(T *p) noexcept : ptr(p) {
        if (ptr)
            ptr->AddRef();
    }
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr &other) noexcept : ComPtr(other.ptr) {}
    ComPtr &operator=(const ComPtr &other) noexcept {
        if (this != &other) {
            ComPtr copy(other);
            Swap(copy);
        }
        return *this;
    }
    ComPtr(ComPtr &&other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    ComPtr &operator=(ComPtr &&other) noexcept {
        if (this != &other) {
            Reset();
            ptr = other.ptr;
            other.ptr = nullptr;
        }
        return *this;
    }

    T *Get() const noexcept { return ptr; }
    T *operator->() const noexcept { return ptr; }
    explicit operator bool() const noexcept { return ptr != nullptr; }

    void Reset() noexcept {
        if (ptr) {
            T *p = ptr;
            ptr = nullptr;
            p->Release();
        }
    }
    // Out-parameter adaptor: releases what is held and hands out the slot.
    T **Receive() noexcept {
        Reset();
        return &ptr;
    }
    void **ReceiveVoid() noexcept { return reinterpret_cast<void **>(Receive()); }
    // Hands the reference on to the caller.
    [[nodiscard]] T *Detach() noexcept {
        T *p = ptr;
        ptr = nullptr;
        return p;
    }
    void Swap(ComPtr &other) noexcept {
        T *p = ptr;
        ptr = other.ptr;
        other.ptr = p;
    }

    template <typename U> HRESULT As(ComPtr<U> &out) const noexcept {
        if (!ptr)
            return E_POINTER;
        return ptr->QueryInterface(__uuidof(U), out.ReceiveVoid());
    }

private:
    T *ptr = nullptr;
};

// The reference count of an object made with new that offers the given COM interfaces: it
// starts with its maker's reference and deletes itself when the last one goes. The derived
// class answers QueryInterface; its destructor runs through this base's virtual one.
template <typename... Interfaces> class ComObject : public Interfaces... {
public:
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = ::InterlockedDecrement(&refs);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;
    ComObject(const ComObject &) = delete;
    ComObject &operator=(const ComObject &) = delete;

private:
    LONG refs = 1;
};

// A BSTR owner.
class Bstr {
public:
    Bstr() noexcept = default;
    explicit Bstr(const std::wstring &text)
        : value(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { ::SysFreeString(value); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;

    BSTR Get() const noexcept { return value; }
    BSTR *Receive() noexcept {
        ::SysFreeString(value);
        value = nullptr;
        return &value;
    }
    [[nodiscard]] BSTR Detach() noexcept {
        BSTR b = value;
        value = nullptr;
        return b;
    }
    std::wstring Text() const { return value ? std::wstring(value, ::SysStringLen(value)) : std::wstring(); }

private:
    BSTR value = nullptr;
};

// A VARIANT owner: cleared at destruction.
class Variant {
public:
    Variant() noexcept { ::VariantInit(&value); }
    ~Variant() { ::VariantClear(&value); }
    Variant(const Variant &) = delete;
    Variant &operator=(const Variant &) = delete;

    VARIANT *Get() noexcept { return &value; }
    const VARIANT *Get() const noexcept { return &value; }
    VARIANT *Receive() noexcept {
        ::VariantClear(&value);
        return &value;
    }

private:
    VARIANT value;
};

} // namespace classlib
