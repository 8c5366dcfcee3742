// The object model of the capture-device and codec code: objects destroyed through their
// interface and asked for their last error, an error-text helper for HRESULTs and COM errors,
// and three plain containers. No class-library types; memory from the ordinary heap and the
// process heap; nothing here throws. Any thread, one object per thread at a time.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <strmif.h>

#include <new>

// The interface base: destroy the object, ask for its last error.
class IBLObject {
public:
    // Deletes the complete object behind the interface; nothing for NULL.
    static void Destroy(IBLObject *object) {
        if (object)
            object->Destroy();
    }
    virtual void Destroy() = 0;
    virtual HRESULT GetLastErrorCode() = 0;
    // NULL until a failure was recorded.
    virtual const wchar_t *GetLastErrorText() = 0;

protected:
    virtual ~IBLObject() = default;
};

// Owns one object of the family and ends it through IBLObject::Destroy; move-only.
template <typename T> class CBLObjectPtr {
public:
    CBLObjectPtr() = default;
    explicit CBLObjectPtr(T *object) : object(object) {}
    ~CBLObjectPtr() { Reset(); }
    CBLObjectPtr(const CBLObjectPtr &) = delete;
    CBLObjectPtr &operator=(const CBLObjectPtr &) = delete;
    CBLObjectPtr(CBLObjectPtr &&other) noexcept : object(other.Detach()) {}
    CBLObjectPtr &operator=(CBLObjectPtr &&other) noexcept {
        if (this != &other)
            Reset(other.Detach());
        return *this;
    }

    void Reset(T *replacement = nullptr) {
        T *old = object;
        object = replacement;
        IBLObject::Destroy(old);
    }
    [[nodiscard]] T *Detach() {
        T *held = object;
        object = nullptr;
        return held;
    }
    T *Get() const { return object; }
    T *operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }

private:
    T *object = nullptr;
};

// Records an HRESULT with a text naming the source place; the base of devices and encoders.
class CBLObjectImpl : public virtual IBLObject {
public:
    CBLObjectImpl() = default;
    ~CBLObjectImpl() override;
    CBLObjectImpl(const CBLObjectImpl &) = delete;
    CBLObjectImpl &operator=(const CBLObjectImpl &) = delete;

    void Destroy() override { delete this; }
    HRESULT GetLastErrorCode() override { return lastError; }
    const wchar_t *GetLastErrorText() override { return lastErrorText; }

    // Stores the code. 0 returns TRUE at once and keeps the previous text. Otherwise the text
    // becomes "0x%08x at %s:%d, " and the formatted message, cut to the space allocated, and
    // the result is FALSE so that callers can return it. A finished text goes in as the
    // argument of "%s", never as the format.
    BOOL SetErrorInfo(HRESULT code, const wchar_t *sourceFile, int sourceLine, const wchar_t *format, ...);

private:
    HRESULT lastError = 0;
    wchar_t *lastErrorText = nullptr; // process heap, zero-filled
};

// A BSTR owner: frees its string with SysFreeString.
class CBLBstrHolder {
public:
    CBLBstrHolder() = default;
    ~CBLBstrHolder() { Reset(); }
    CBLBstrHolder(const CBLBstrHolder &) = delete;
    CBLBstrHolder &operator=(const CBLBstrHolder &) = delete;
    void Reset(BSTR value = nullptr) {
        if (text)
            ::SysFreeString(text);
        text = value;
    }
    BSTR Get() const { return text; }

private:
    BSTR text = nullptr;
};

// The text of an HRESULT: the error information's own description when there is one, else the
// system's message for the code, "IDispatch error #%d" for dispatch codes, or
// "Unknown error 0x%0lX".
class CBLErrorText {
public:
    CBLErrorText() = default;
    CBLErrorText(HRESULT code, IErrorInfo *errorInfo) { FromHResult(code, errorInfo); }
    CBLErrorText(const CBLErrorText &) = delete;
    CBLErrorText &operator=(const CBLErrorText &) = delete;

    void FromHResult(HRESULT code, IErrorInfo *errorInfo);

    const wchar_t *text = nullptr; // valid while the object lives
    CBLBstrHolder holder;
    HRESULT code = 0;
};

template <typename T> class CBLArray {
public:
    CBLArray() = default;
    virtual ~CBLArray() {
        delete[] data;
        data = nullptr;
        count = 0;
    }
    CBLArray(const CBLArray &) = delete;
    CBLArray &operator=(const CBLArray &) = delete;

    // Frees the old elements and makes n default-constructed ones; count 0 when that fails.
    void SetSize(int n) {
        delete[] data;
        data = nullptr;
        count = 0;
        if (n <= 0)
            return;
        data = new (std::nothrow) T[static_cast<size_t>(n)];
        if (data)
            count = n;
    }

    T *data = nullptr;
    int count = 0;
};

template <typename T> class CBLPtrListNode {
public:
    using Deleter = void (*)(T *);
    CBLPtrListNode(T *p, CBLPtrListNode *prev, CBLPtrListNode *nxt, Deleter d)
        : payload(p), previous(prev), next(nxt), deleter(d) {}
    virtual ~CBLPtrListNode() {
        if (deleter && payload)
            deleter(payload);
    }
    CBLPtrListNode(const CBLPtrListNode &) = delete;
    CBLPtrListNode &operator=(const CBLPtrListNode &) = delete;

    T *payload;
    CBLPtrListNode *previous;
    CBLPtrListNode *next;
    Deleter deleter;
};

// A doubly linked list of owned payloads; each node frees its payload with the list's deleter.
template <typename T> class CBLPtrList {
public:
    using Node = CBLPtrListNode<T>;
    using Deleter = typename Node::Deleter;

    explicit CBLPtrList(Deleter d = nullptr) : deleter(d) {}
    virtual ~CBLPtrList() { RemoveAll(); }
    CBLPtrList(const CBLPtrList &) = delete;
    CBLPtrList &operator=(const CBLPtrList &) = delete;

    // NULL when the node cannot be allocated (the payload stays the caller's).
    Node *AddHead(T *payload) {
        Node *node = new (std::nothrow) Node(payload, nullptr, head, deleter);
        if (!node)
            return nullptr;
        if (head)
            head->previous = node;
        head = node;
        if (!tail)
            tail = node;
        ++count;
        return node;
    }
    Node *InsertAfter(Node *after, T *payload) {
        if (!after)
            return AddHead(payload);
        Node *node = new (std::nothrow) Node(payload, after, after->next, deleter);
        if (!node)
            return nullptr;
        if (after->next)
            after->next->previous = node;
        after->next = node;
        if (tail == after)
            tail = node;
        ++count;
        return node;
    }
    void RemoveAll() {
        Node *node = head;
        while (node) {
            Node *next = node->next;
            delete node;
            node = next;
        }
        head = tail = nullptr;
        count = 0;
    }

    int count = 0;
    Node *head = nullptr;
    Node *tail = nullptr;
    Deleter deleter;
};

// Owns one AM_MEDIA_TYPE allocated with the COM task allocator.
class AmMediaTypePtr {
public:
    AmMediaTypePtr() = default;
    explicit AmMediaTypePtr(AM_MEDIA_TYPE *type) : mediaType(type) {}
    virtual ~AmMediaTypePtr() { Free(); }
    AmMediaTypePtr(const AmMediaTypePtr &) = delete;
    AmMediaTypePtr &operator=(const AmMediaTypePtr &) = delete;

    void Reset(AM_MEDIA_TYPE *type = nullptr) {
        Free();
        mediaType = type;
    }
    AM_MEDIA_TYPE *mediaType = nullptr;

private:
    void Free();
};
