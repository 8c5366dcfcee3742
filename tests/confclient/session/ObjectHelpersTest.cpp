/*
 * Checks the library's small building blocks: objects that carry an error text, texts for error
 * codes, a linked list, an array, the owner of a media type, and the copying of user data.
 * Ownership is made visible by counters that rise on construction and fall on destruction, or that
 * count calls of a free function. The tests share no objects.
 */
#include "library/BLCUtil.h"
#include "library/LocalUserInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Counts itself through the caller's integer, which must outlive it. That shows whether destroying
// it through the base interface reaches this destructor.
class Device : public CBLObjectImpl {
public:
    explicit Device(int *alive) : alive(alive) { ++*alive; }
    ~Device() override { --*alive; }
    int *alive;
};

int freed = 0;
// Handed to the list as its free function, it takes over the payload and counts each release, so a
// payload missed or freed twice would show.
void FreeInt(int *value) {
    ++freed;
    delete value;
}
} // namespace

TEST(ObjectHelpers, ErrorTextNamesCodePlaceAndMessage) {
    int alive = 0;
    IBLObject *object = new Device(&alive);
    auto *device = dynamic_cast<Device *>(object);
    EXPECT_EQ(object->GetLastErrorText(), nullptr);
    // The return value mirrors the code: false for a failure, true for success. The text is built
    // from the code as hexadecimal, the file, the line and the formatted message.
    EXPECT_FALSE(device->SetErrorInfo(E_FAIL, L"lib.h", 12, L"%s", L"no device"));
    EXPECT_EQ(object->GetLastErrorCode(), E_FAIL);
    EXPECT_STREQ(object->GetLastErrorText(), L"0x80004005 at lib.h:12, no device");
    // A success code keeps the earlier text.
    EXPECT_TRUE(device->SetErrorInfo(0, L"lib.h", 13, L"ignored"));
    EXPECT_EQ(object->GetLastErrorCode(), 0);
    EXPECT_STREQ(object->GetLastErrorText(), L"0x80004005 at lib.h:12, no device");
    // A text with format characters goes in as an argument and comes out unchanged.
    EXPECT_FALSE(device->SetErrorInfo(E_OUTOFMEMORY, L"a.cpp", 7, L"%s", L"100% %s %d"));
    EXPECT_STREQ(object->GetLastErrorText(), L"0x8007000e at a.cpp:7, 100% %s %d");
    // A long message is kept whole: the text is sized from it.
    const std::wstring longText(2000, L'x');
    EXPECT_FALSE(device->SetErrorInfo(E_FAIL, L"b.cpp", 1, L"%s", longText.c_str()));
    EXPECT_EQ(std::wstring(object->GetLastErrorText()), L"0x80004005 at b.cpp:1, " + longText);
    // The object is deleted through its interface pointer, so the device pointer is invalid from
    // here on. Passing null is allowed and does nothing.
    IBLObject::Destroy(object);
    EXPECT_EQ(alive, 0);
    IBLObject::Destroy(nullptr);
}

TEST(ObjectHelpers, ErrorTextOfCodes) {
    // The number is the distance from 0x80040200, so 0x80040205 gives 5.
    CBLErrorText dispatch(static_cast<HRESULT>(0x80040205), nullptr);
    EXPECT_STREQ(dispatch.text, L"IDispatch error #5");
    CBLErrorText unknown(static_cast<HRESULT>(0xA0001234), nullptr);
    EXPECT_STREQ(unknown.text, L"Unknown error 0xA0001234");
    // Error information with a description wins over the code's text.
    ICreateErrorInfo *create = nullptr;
    ASSERT_HRESULT_SUCCEEDED(::CreateErrorInfo(&create));
    create->SetDescription(const_cast<LPOLESTR>(L"camera unplugged"));
    IErrorInfo *info = nullptr;
    // The query adds a reference of its own to the same object, hence the two releases at the end.
    // The error text must not take over the caller's reference.
    ASSERT_HRESULT_SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void **>(&info)));
    CBLErrorText described(E_FAIL, info);
    EXPECT_STREQ(described.text, L"camera unplugged");
    EXPECT_EQ(described.code, E_FAIL);
    info->Release();
    create->Release();
}

TEST(ObjectHelpers, PointerListLinksAndFreesItsPayloads) {
    // The counter is global to these tests, so it is reset for the case that the test runs again
    // in one process.
    freed = 0;
    {
        CBLPtrList<int> list(&FreeInt);
        auto *first = list.AddHead(new int(1));
        EXPECT_EQ(list.head, first);
        EXPECT_EQ(list.tail, first);
        auto *second = list.AddHead(new int(2));
        EXPECT_EQ(first->previous, second);
        EXPECT_EQ(second->next, first);
        EXPECT_EQ(list.tail, first);
        // Adding 1 and then 2 at the head gives 2, 1. Inserting 3 after 2 and 4 after 1 gives 2,
        // 3, 1, 4, and the last insertion must also move the tail.
        auto *middle = list.InsertAfter(second, new int(3));
        EXPECT_EQ(second->next, middle);
        EXPECT_EQ(first->previous, middle);
        auto *last = list.InsertAfter(first, new int(4));
        EXPECT_EQ(list.tail, last);
        EXPECT_EQ(list.count, 4);
        int order[4] = {};
        int i = 0;
        for (auto *node = list.head; node; node = node->next)
            order[i++] = *node->payload;
        EXPECT_EQ((std::vector<int>(order, order + 4)), (std::vector<int>{2, 3, 1, 4}));
        list.RemoveAll();
        EXPECT_EQ(freed, 4);
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.head, nullptr);
        list.AddHead(new int(5));
    }
    EXPECT_EQ(freed, 5); // the destructor frees what is left
}

TEST(ObjectHelpers, ArrayResizesAndEmpties) {
    // A class defined inside a function cannot use its ordinary local variables, so the counter is
    // static.
    static int live = 0;
    struct Element {
        Element() { ++live; }
        ~Element() { --live; }
    };
    CBLArray<Element> array;
    array.SetSize(3);
    EXPECT_EQ(array.count, 3);
    EXPECT_EQ(live, 3);
    array.SetSize(0);
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(live, 0);
    array.SetSize(2);
    EXPECT_EQ(live, 2);
}

TEST(ObjectHelpers, MediaTypeOwnerFreesFormatAndUnknown) {
    // Lives on the stack and therefore never deletes itself. The count starts at 1 and AddRef
    // makes it 2, so ending at 1 means the owner released exactly once.
    struct Counted : IUnknown {
        LONG refs = 1;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
        ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
        ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    } unknown;
    // The structure and its format block come from the COM task allocator because the owner gives
    // them back to it.
    auto *type = static_cast<AM_MEDIA_TYPE *>(::CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    ASSERT_NE(type, nullptr);
    *type = {};
    type->cbFormat = 16;
    type->pbFormat = static_cast<BYTE *>(::CoTaskMemAlloc(16));
    unknown.AddRef();
    type->pUnk = &unknown;
    { AmMediaTypePtr owner(type); }
    EXPECT_EQ(unknown.refs, 1);
}

TEST(ObjectHelpers, LocalUserCopyKeepsItsStrings) {
    S_LOCALUSERINFO user;
    user.id = L"ann";
    user.port = 9000;
    const S_LOCALUSERINFO copy = user;
    user.id = L"bob";
    EXPECT_EQ(copy.id, L"ann");
    EXPECT_EQ(copy.port, 9000);
}
