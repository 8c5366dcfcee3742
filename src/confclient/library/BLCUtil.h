// The object model of the capture-device and codec code: objects destroyed through their
// interface and asked for their last error, an error-text helper for HRESULTs and COM errors,
// and three plain containers. No class-library types; memory from the ordinary heap and the
// process heap; nothing here throws. Any thread, one object per thread at a time.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <strmif.h>

#include <cwchar>
#include <new>
#include <string>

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

// The full path of a library to load: a path is kept as it is, a bare file name is taken from
// the program's own folder, so a copy planted in the current folder or on the search path is
// never the one loaded. Empty when the result would not fit MAX_PATH.
std::wstring BLProgramFolderPath(const wchar_t *library);

// Holds one object of the family, with the library and factory export it came from, and ends it
// through IBLObject::Destroy. A library it loaded stays loaded until the process ends.
// Move-only; one thread at a time.
template <typename T> class CBLObjectPtr {
public:
    CBLObjectPtr() = default;
    explicit CBLObjectPtr(T *object) : object(object) {}
    virtual ~CBLObjectPtr() { Reset(); }
    CBLObjectPtr(const CBLObjectPtr &) = delete;
    CBLObjectPtr &operator=(const CBLObjectPtr &) = delete;
    CBLObjectPtr(CBLObjectPtr &&other) noexcept { TakeFrom(other); }
    CBLObjectPtr &operator=(CBLObjectPtr &&other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }

    // Loads the library, calls the factory export and keeps its object when it is a T. With an
    // object held: TRUE when an argument is NULL or both equal the remembered pair, else FALSE
    // with the last error 1626 (ERROR_FUNCTION_NOT_CALLED); a pointer never switches to another
    // library or export without Release. Other failures leave the loader's last error.
    BOOL Load(const wchar_t *libraryPath, const wchar_t *exportToCall) {
        if (object) {
            if (!libraryPath || !exportToCall ||
                (::wcscmp(libraryPath, library) == 0 && ::wcscmp(exportToCall, exportName) == 0))
                return TRUE;
            ::SetLastError(ERROR_FUNCTION_NOT_CALLED);
            return FALSE;
        }
        // Names that do not fit are refused rather than cut, so the pair stays comparable.
        if (!libraryPath || !exportToCall || ::wcslen(libraryPath) >= MAX_PATH ||
            ::wcslen(exportToCall) >= MAX_PATH) {
            ::SetLastError(libraryPath && exportToCall ? ERROR_FILENAME_EXCED_RANGE
                                                       : ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        ::wcscpy(library, libraryPath);
        ::wcscpy(exportName, exportToCall);
        const std::wstring path = BLProgramFolderPath(libraryPath);
        if (path.empty()) {
            ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return FALSE;
        }
        const HMODULE module = ::LoadLibraryW(path.c_str());
        if (!module)
            return FALSE;
        char narrow[MAX_PATH * 2] = {};
        if (!::WideCharToMultiByte(CP_ACP, 0, exportToCall, -1, narrow, sizeof(narrow), nullptr, nullptr))
            return FALSE;
        using Factory = IBLObject *(__cdecl *)();
        const auto factory =
            reinterpret_cast<Factory>(reinterpret_cast<void *>(::GetProcAddress(module, narrow)));
        if (!factory)
            return FALSE;
        IBLObject *made = factory();
        if (!made) {
            ::SetLastError(ERROR_INVALID_FUNCTION);
            return FALSE;
        }
        object = dynamic_cast<T *>(made);
        if (!object) {
            // Not of the wanted interface: the object is ended here, the load counts as failed.
            made->Destroy();
            ::SetLastError(ERROR_INVALID_FUNCTION);
            return FALSE;
        }
        return TRUE;
    }
    // Ends the object and forgets the names.
    void Release() { Reset(); }

    void Reset(T *replacement = nullptr) {
        T *old = object;
        object = replacement;
        library[0] = exportName[0] = L'\0';
        if (old)
            IBLObject::Destroy(old);
    }
    [[nodiscard]] T *Detach() {
        T *held = object;
        object = nullptr;
        library[0] = exportName[0] = L'\0';
        return held;
    }
    T *Get() const { return object; }
    T *operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }
    const wchar_t *Library() const { return library; }
    const wchar_t *ExportName() const { return exportName; }

private:
    void TakeFrom(CBLObjectPtr &other) {
        ::wcscpy(library, other.library);
        ::wcscpy(exportName, other.exportName);
        object = other.Detach();
    }

    T *object = nullptr;
    wchar_t library[MAX_PATH] = {};
    wchar_t exportName[MAX_PATH] = {};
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
    // The thread's last error as an HRESULT (HResultOf) with its system text; the thread's last
    // error is set back to the value read. Returns the HRESULT.
    HRESULT FromLastError();
    // A positive error number n becomes 0x80070000 | (n & 0xFFFF); 0 and negative values stay.
    static HRESULT HResultOf(DWORD error);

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
