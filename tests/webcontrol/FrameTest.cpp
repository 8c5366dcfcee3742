// The frame of the web control: self-registration of the built library, the object-safety
// table on the service's page, the type library the ids and names bind through, persistence of
// the version, the about box and property page from the library's resources, and the installer
// thread's end.
#include "InstallThread.h"
#include "PropPage.h"
#include "ControlResourceIds.h"
#include "WebControlFixture.h"

#include "classlib/Format.h"

#include <olectl.h>

#include <vector>

namespace {

using classlib::ComPtr;
using classlib::DispArg;
using testsupport::PageContainer;
namespace method = webctl::method;
namespace event = webctl::event;

std::wstring LibraryPath() {
    return testsupport::BinFolder() + L"\\BLWebManager.ocx";
}

// A null name reads the key's default value. A missing key, a value that is no string and a text
// too long for the buffer come back as "(missing)", so a failed lookup shows up in the message of
// the comparison.
std::wstring ClassesValue(const std::wstring &key, const wchar_t *name = nullptr) {
    wchar_t text[1024] = {};
    // RegGetValueW counts in bytes, so this is 2048 for the 1024 characters.
    DWORD size = sizeof(text);
    if (::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
        return L"(missing)";
    return text;
}

// A key that exists but cannot be opened for reading counts as absent too.
bool ClassesKeyExists(const std::wstring &key) {
    HKEY h = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(h);
    return true;
}

// Registering a second time has to succeed over the keys of the first round and leave the same
// values. One unregistration then has to remove what both rounds wrote.
TEST(WebControlLibrary, RegistersTwiceWithItsKeysAndUnregistersThem) {
    const std::wstring clsid = std::wstring(L"CLSID\\") + webctl::kControlClsidText;
    const std::wstring page = std::wstring(L"CLSID\\") + webctl::kPropPageClsidText;
    const std::wstring typeLib = std::wstring(L"TypeLib\\") + webctl::kLibIdText;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(webtest::CallLibrary("DllRegisterServer"), S_OK);
        EXPECT_EQ(ClassesValue(clsid), L"BLWebManager Control");
        // Compared without regard to case, as Windows paths are; an exact comparison could fail on
        // the case of a folder's name alone.
        EXPECT_TRUE(::lstrcmpiW(ClassesValue(clsid + L"\\InprocServer32").c_str(), LibraryPath().c_str()) ==
                    0);
        EXPECT_EQ(ClassesValue(clsid + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
        EXPECT_EQ(ClassesValue(clsid + L"\\ProgID"), webctl::kControlProgId);
        // The last part of the key is the drawing aspect, 1 for DVASPECT_CONTENT, and the value is
        // a number written as decimal text.
        EXPECT_EQ(ClassesValue(clsid + L"\\MiscStatus\\1"), L"131473");
        EXPECT_EQ(ClassesValue(clsid + L"\\TypeLib"), webctl::kLibIdText);
        EXPECT_EQ(ClassesValue(clsid + L"\\Version"), L"1.0");
        EXPECT_TRUE(ClassesKeyExists(clsid + L"\\Control"));
        // The search looks for the file name with its bitmap id and leaves the folder in front of
        // it open.
        EXPECT_NE(ClassesValue(clsid + L"\\ToolboxBitmap32").find(L"BLWebManager.ocx, 1"),
                  std::wstring::npos);
        EXPECT_EQ(ClassesValue(std::wstring(webctl::kControlProgId) + L"\\CLSID"), webctl::kControlClsidText);
        EXPECT_EQ(ClassesValue(page), L"BLWebManager Property Page");
        EXPECT_TRUE(ClassesKeyExists(typeLib + L"\\1.0"));
        // Its safety is decided per page, never by the safe-for-scripting categories.
        EXPECT_FALSE(
            ClassesKeyExists(clsid + L"\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}"));
        EXPECT_FALSE(
            ClassesKeyExists(clsid + L"\\Implemented Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}"));
    }
    // A registered library makes its control by class id, whose type library loads from the registry.
    {
        // The block ends before the library is unregistered, so the control and the type library
        // are released by then. The COM scope is declared first and therefore destroyed last,
        // after both pointers.
        webtest::OleScope ole;
        ComPtr<IDispatch> control;
        ASSERT_EQ(::CoCreateInstance(webctl::kControlClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                     control.ReceiveVoid()),
                  S_OK);
        ComPtr<ITypeLib> library;
        // Major 1 and minor 0 are the "1.0" subkey that registration wrote under the library's id.
        EXPECT_EQ(::LoadRegTypeLib(webctl::kLibId, 1, 0, LOCALE_NEUTRAL, library.Receive()), S_OK);
    }
    ::CoFreeUnusedLibraries();

    ASSERT_EQ(webtest::CallLibrary("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(ClassesKeyExists(clsid));
    EXPECT_FALSE(ClassesKeyExists(page));
    EXPECT_FALSE(ClassesKeyExists(webctl::kControlProgId));
    EXPECT_FALSE(ClassesKeyExists(typeLib + L"\\1.0"));
    // S_OK means that the library counts no live object or lock at this point.
    EXPECT_EQ(webtest::CallLibrary("DllCanUnloadNow"), S_OK);
}

// Members are destroyed from the bottom up: the page goes first, then the control, while the
// probe, the host setting and the COM scope outlive both. Keep that order when adding members.
class Frame : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use the control and the
    // page without checking them again.
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(ole.Result()));
        control = webtest::MakeControl(probe);
        ASSERT_TRUE(control);
        ASSERT_EQ(page.Create(control.Get()), S_OK);
    }
    webtest::OleScope ole;
    webtest::ServiceHostSetting serviceHost{webtest::kServiceHost};
    webtest::ServiceProbe probe;
    ComPtr<IUnknown> control;
    PageContainer page{webtest::kServicePage};
};

// Both tables run against one control, so the second also shows that a refused request changes
// nothing: IDispatch still reports 1 after 3 and 2 were turned down.
TEST_F(Frame, ObjectSafetyFollowsItsTableOnTheServicesPage) {
    ComPtr<IObjectSafety> safety;
    ASSERT_EQ(control->QueryInterface(IID_IObjectSafety, safety.ReceiveVoid()), S_OK);
    struct Set {
        const char *name;
        const IID *iid;
        // The mask names the bits the caller speaks about, the options the state it wants for
        // them. Value 1 is INTERFACESAFE_FOR_UNTRUSTED_CALLER, value 2 is
        // INTERFACESAFE_FOR_UNTRUSTED_DATA.
        DWORD mask, options;
        HRESULT want;
    };
    // IDispatch is accepted for callers alone, the stream and the property bag for data alone. A
    // request for 3 fails as a whole instead of being granted in part, and mask 1 with options 0,
    // which would switch the bit off, fails as well.
    const Set sets[] = {
        {"dispatch 1", &IID_IDispatch, 1, 1, S_OK},
        {"dispatch 3", &IID_IDispatch, 3, 3, E_FAIL},
        {"dispatch 2", &IID_IDispatch, 2, 2, E_FAIL},
        {"dispatch mask and options differ", &IID_IDispatch, 1, 0, E_FAIL},
        {"stream 2", &IID_IPersistStreamInit, 2, 2, S_OK},
        {"stream 1", &IID_IPersistStreamInit, 1, 1, E_FAIL},
        {"property bag 2", &IID_IPersistPropertyBag, 2, 2, S_OK},
        {"storage, not exposed", &IID_IPersistStorage, 2, 2, E_FAIL},
        {"view object", &IID_IViewObject2, 1, 1, E_FAIL},
        {"nothing asked", &IID_IOleObject, 0, 0, S_OK},
    };
    for (const Set &s : sets) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(*s.iid, s.mask, s.options), s.want);
    }
    struct Get {
        const char *name;
        const IID *iid;
        HRESULT want;
        DWORD enabled;
    };
    const Get gets[] = {
        {"dispatch", &IID_IDispatch, S_OK, 1},
        {"stream", &IID_IPersistStreamInit, S_OK, 2},
        {"property bag", &IID_IPersistPropertyBag, S_OK, 2},
        {"exposed, not in the table", &IID_IOleObject, E_NOINTERFACE, 0},
        {"not exposed", &IID_IPersistStorage, E_NOINTERFACE, 0},
    };
    for (const Get &g : gets) {
        SCOPED_TRACE(g.name);
        // 77 is none of the expected answers, so an output that the call leaves unwritten fails
        // the checks below.
        DWORD supported = 77, enabled = 77;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(*g.iid, &supported, &enabled), g.want);
        EXPECT_EQ(supported, 3u); // written before the answer, whatever it is
        EXPECT_EQ(enabled, g.enabled);
    }
    DWORD supported = 0;
    // One null output is enough for E_POINTER, although the other is valid.
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, nullptr), E_POINTER);
}

// A caller can bind early through the type library or late by name. The test takes the names from
// the first and looks them up through the second, so the two cannot drift apart unnoticed.
TEST_F(Frame, NamesAndTypeLibraryBindToTheSameIds) {
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(page.Dispatch()->GetTypeInfo(0, 0, info.Receive()), S_OK);
    TYPEATTR *attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(::IsEqualGUID(attr->guid, webctl::kDispatchIid));
    // The dispinterface's own methods follow the seven of IDispatch.
    std::vector<std::pair<DISPID, std::wstring>> methods;
    for (WORD i = 0; i < attr->cFuncs; ++i) {
        FUNCDESC *f = nullptr;
        if (FAILED(info->GetFuncDesc(i, &f)))
            continue;
        BSTR name = nullptr;
        UINT got = 0;
        info->GetNames(f->memid, &name, 1, &got);
        // The name is copied before its BSTR is freed. A string cannot be built from a null
        // pointer, so a function without a name is kept with an empty text.
        methods.emplace_back(f->memid, name ? name : L"");
        ::SysFreeString(name);
        info->ReleaseFuncDesc(f);
    }
    // Released after the loop because the loop reads cFuncs from it. The same pointer is filled
    // again for the event interface and released a second time there.
    info->ReleaseTypeAttr(attr);
    size_t own = 0;
    for (const auto &[id, name] : methods) {
        // A DISPID is signed. The lower bound lets the negative DISPID_ABOUTBOX, -552, through,
        // which is why the count below is 42 and not 41.
        if (id < 0x60000000 && id > -1000) { // not IUnknown's or IDispatch's
            ++own;
            SCOPED_TRACE(std::string(name.begin(), name.end()));
            DISPID byName = 0;
            // GetIDsOfNames takes pointers to writable text although the names are input, hence
            // the cast.
            LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
            EXPECT_EQ(page.Dispatch()->GetIDsOfNames(IID_NULL, names, 1, 0, &byName), S_OK);
            EXPECT_EQ(byName, id);
        }
    }
    EXPECT_EQ(own, 42u); // 41 methods and AboutBox

    // Ids the pages bind to, with their spellings.
    struct Fixed {
        const wchar_t *name;
        DISPID id;
    };
    // Callers look these names up as spelled here, so correcting a spelling would break them. The
    // lower-case "aboutbox" also shows that the lookup ignores case.
    for (const Fixed &f : {Fixed{L"SetLogin", 7}, Fixed{L"ASKConferening", 19}, Fixed{L"GetData", 36},
                           Fixed{L"SetConfSetting_Sting", 33}, Fixed{L"InstallFile_ForbidDelete", 41},
                           Fixed{L"aboutbox", DISPID_ABOUTBOX}}) {
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(f.name)};
        EXPECT_EQ(page.Dispatch()->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, f.id);
    }
    DISPID ids[2] = {};
    // With a method and a parameter name the first id is the method's and the second the
    // parameter's position, which counts from 0.
    LPOLESTR withParam[] = {const_cast<LPOLESTR>(L"InstallFile_ForbidDelete"),
                            const_cast<LPOLESTR>(L"nForbidDe111lete")};
    EXPECT_EQ(page.Dispatch()->GetIDsOfNames(IID_NULL, withParam, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[1], 0);
    // The regular spelling of ASKConferening, id 19 above, is not accepted as an alias.
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"ASKConferencing")};
    EXPECT_EQ(page.Dispatch()->GetIDsOfNames(IID_NULL, unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);

    // The events the page can hear come through the one connection point the class names.
    ComPtr<IProvideClassInfo2> classInfo;
    ASSERT_EQ(control->QueryInterface(IID_IProvideClassInfo2, classInfo.ReceiveVoid()), S_OK);
    GUID events = GUID_NULL;
    EXPECT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    EXPECT_TRUE(::IsEqualGUID(events, webctl::kEventsIid));
    ComPtr<ITypeLib> library;
    UINT index = 0;
    ASSERT_EQ(info->GetContainingTypeLib(library.Receive(), &index), S_OK);
    ComPtr<ITypeInfo> eventInfo;
    // Looked up in the library that holds the control's own type info, so the methods and the
    // events are described by the same library.
    ASSERT_EQ(library->GetTypeInfoOfGuid(webctl::kEventsIid, eventInfo.Receive()), S_OK);
    ASSERT_EQ(eventInfo->GetTypeAttr(&attr), S_OK);
    size_t eventCount = 0;
    for (WORD i = 0; i < attr->cFuncs; ++i) {
        FUNCDESC *f = nullptr;
        if (SUCCEEDED(eventInfo->GetFuncDesc(i, &f))) {
            // The condition adds 0 or 1. Functions with ids outside 1 to 19 stay out of the count,
            // while two functions sharing an id would both be counted.
            eventCount += f->memid >= 1 && f->memid <= 19;
            eventInfo->ReleaseFuncDesc(f);
        }
    }
    eventInfo->ReleaseTypeAttr(attr);
    EXPECT_EQ(eventCount, 19u);

    // Calls by the dispatch rules: wrong count, named arguments, a type that does not convert.
    classlib::Variant result;
    // The empty argument list serves two calls and tells their errors apart: for GetData the count
    // is wrong, for 4242 there is no such member, whatever the arguments.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(page.Dispatch()->Invoke(method::GetData, IID_NULL, 0, DISPATCH_METHOD, &none, result.Get(),
                                      nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(
        page.Dispatch()->Invoke(4242, IID_NULL, 0, DISPATCH_METHOD, &none, result.Get(), nullptr, nullptr),
        DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(page.Call(method::REQConfJoin, {DispArg::String(L"three")}), DISP_E_TYPEMISMATCH);
}

// Three controls take part: the fixture's saves its state, a second loads it whole, and a third
// loads a stream that breaks off.
TEST_F(Frame, PersistsItsVersionAndKeepsItsDefaultsOnABrokenState) {
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid()), S_OK);
    ComPtr<IOleObject> object;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, object.ReceiveVoid()), S_OK);
    // Extents are in hundredths of a millimetre, so this is 50 by 25 mm. The width differs from
    // the default of 2646 checked at the end, so a Load that changed nothing would be noticed.
    SIZEL size = {5000, 2500};
    ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &size), S_OK);

    ComPtr<IStream> stream;
    ASSERT_EQ(::CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()), S_OK);
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    STATSTG stat = {};
    stream->Stat(&stat, STATFLAG_NONAME);
    // The version takes 4 bytes, which leaves 8, just what the two 32-bit extents need.
    EXPECT_EQ(stat.cbSize.QuadPart, 12u);
    HGLOBAL memory = nullptr;
    // The stream was created with TRUE and owns this memory. It is locked for reading here but
    // must not be freed, since the second control still loads from the stream.
    ASSERT_EQ(::GetHGlobalFromStream(stream.Get(), &memory), S_OK);
    const auto *bytes = static_cast<const BYTE *>(::GlobalLock(memory));
    // The version is a 32-bit number with the major part in its high word: 1.0 is 0x00010000,
    // stored low byte first as 00 00 01 00.
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 4), (std::vector<BYTE>{0x00, 0x00, 0x01, 0x00})); // 1.0
    ::GlobalUnlock(memory);

    // Read back by a new control.
    ComPtr<IUnknown> second = webtest::MakeControl(probe);
    ComPtr<IPersistStreamInit> secondPersist;
    ComPtr<IOleObject> secondObject;
    second->QueryInterface(IID_IPersistStreamInit, secondPersist.ReceiveVoid());
    second->QueryInterface(IID_IOleObject, secondObject.ReceiveVoid());
    const LARGE_INTEGER start = {};
    // Save left the position behind the last byte; without the seek, Load would find nothing to
    // read.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(secondPersist->Load(stream.Get()), S_OK);
    SIZEL read = {};
    secondObject->GetExtent(DVASPECT_CONTENT, &read);
    EXPECT_EQ(read.cx, 5000);
    EXPECT_EQ(read.cy, 2500);

    // A cut state: logged, defaults kept.
    ComPtr<IStream> cut;
    ASSERT_EQ(::CreateStreamOnHGlobal(nullptr, TRUE, cut.Receive()), S_OK);
    // A whole version and a single byte after it, so the state breaks off inside the extents and
    // not in the version.
    const BYTE partial[5] = {0, 0, 1, 0, 9};
    cut->Write(partial, sizeof(partial), nullptr);
    cut->Seek(start, STREAM_SEEK_SET, nullptr);
    ComPtr<IUnknown> third = webtest::MakeControl(probe);
    ComPtr<IPersistStreamInit> thirdPersist;
    ComPtr<IOleObject> thirdObject;
    third->QueryInterface(IID_IPersistStreamInit, thirdPersist.ReceiveVoid());
    third->QueryInterface(IID_IOleObject, thirdObject.ReceiveVoid());
    // A short state is no error to the container: Load succeeds and the control goes on with its
    // defaults.
    EXPECT_EQ(thirdPersist->Load(cut.Get()), S_OK);
    thirdObject->GetExtent(DVASPECT_CONTENT, &read);
    // The variable still holds 5000 from the second control, so a GetExtent that wrote nothing
    // would fail here as well.
    EXPECT_EQ(read.cx, 2646);
    EXPECT_TRUE(probe.Logged(L"the saved state holds 5 of 12 bytes"));
}

// Closes the first window of the dialog class this thread shows with the given title, once it
// is up, and keeps the text of its control.
struct DialogCloser {
    std::wstring title;
    int textId;
    std::wstring text;
    bool seen = false;
    // A timer procedure receives no pointer of the caller's, so Tick reaches its closer through
    // this. It must be set before the timer starts, and it allows one closer at a time.
    static DialogCloser *active;
    // Called while the timer's thread dispatches messages, which a modal dialog's own loop does
    // too. That is how it can act while the AboutBox call is still waiting.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        // #32770 is the system's window class for dialogs. As long as no window has the title, the
        // tick does nothing and the next one looks again.
        const HWND dialog = ::FindWindowW(L"#32770", active->title.c_str());
        if (!dialog || active->seen)
            return;
        // Further ticks may come before the dialog has closed; the flag keeps them from reading it
        // again and posting a second IDOK.
        active->seen = true;
        // The text is fetched before IDOK is posted, because the dialog's controls are gone once
        // it closes.
        wchar_t buffer[128] = {};
        ::GetDlgItemTextW(dialog, active->textId, buffer, 128);
        active->text = buffer;
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }
};
DialogCloser *DialogCloser::active = nullptr;

TEST_F(Frame, AboutBoxAndPropertyPageComeFromTheLibrarysResources) {
    // The escapes spell the Korean word for "information", as the later ones spell "version" and
    // "general", so the literals do not depend on the encoding of the source file.
    DialogCloser closer{L"BLWebManager Control \uC815\uBCF4", IDC_ABOUT_TEXT, {}};
    DialogCloser::active = &closer;
    // Without a window the system picks the timer's id itself, so KillTimer needs the returned
    // value and not the 0 passed here.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &DialogCloser::Tick);
    EXPECT_EQ(page.Call(DISPID_ABOUTBOX), S_OK); // returns once the box is closed
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(closer.seen);
    EXPECT_EQ(closer.text, L"BLWebManager Control, \uBC84\uC804 1.0");

    ComPtr<ISpecifyPropertyPages> specify;
    ASSERT_EQ(control->QueryInterface(IID_ISpecifyPropertyPages, specify.ReceiveVoid()), S_OK);
    CAUUID pages = {};
    // The caller owns the array that GetPages allocates, as it owns the title from GetPageInfo
    // further down; both are freed with CoTaskMemFree.
    ASSERT_EQ(specify->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 1u);
    EXPECT_TRUE(::IsEqualGUID(pages.pElems[0], webctl::kPropPageClsid));
    ::CoTaskMemFree(pages.pElems);

    ComPtr<IPropertyPage> propertyPage;
    // Made through the class's own Create and not by class id, so the page needs no registered
    // library.
    ASSERT_EQ(webctl::CBLWebManagerPropPage::Create(IID_IPropertyPage, propertyPage.ReceiveVoid()), S_OK);
    PROPPAGEINFO info = {};
    ASSERT_EQ(propertyPage->GetPageInfo(&info), S_OK);
    EXPECT_STREQ(info.pszTitle, L"\uC77C\uBC18");
    EXPECT_GT(info.size.cx, info.size.cy);
    ::CoTaskMemFree(info.pszTitle);
    const RECT rect = {0, 0, 300, 100};
    // Neither SetPageSite nor SetObjects has been called, so the page has to come up without a
    // site or an object.
    ASSERT_EQ(propertyPage->Activate(page.Window(), &rect, TRUE), S_OK);
    const HWND text = ::FindWindowExW(page.Window(), nullptr, nullptr, nullptr);
    EXPECT_NE(text, nullptr);
    // S_FALSE is the answer "not dirty" and a success code, so it is compared exactly; SUCCEEDED
    // could not tell it from S_OK.
    EXPECT_EQ(propertyPage->IsPageDirty(), S_FALSE);
    EXPECT_EQ(propertyPage->Deactivate(), S_OK);
}

TEST(InstallThread, EndsWhenAskedAndGivesUpPostingAfterItsBound) {
    webtest::ServiceProbe probe;
    // The window is null: this thread has nobody to report to, and the test is about its end
    // alone.
    const std::shared_ptr<webctl::CThreadInstall> thread =
        webctl::CThreadInstall::Start(nullptr, probe.Services());
    ASSERT_TRUE(thread);
    EXPECT_TRUE(thread->Stop());
    EXPECT_TRUE(thread->IsCancelled());
    // Posting to a thread id fails once the thread has ended. There is no wait in front of it, so
    // Stop must have seen the end before it returned.
    EXPECT_EQ(::PostThreadMessageW(thread->ThreadId(), WM_NULL, 0, 0), FALSE); // the thread is gone

    int tries = 0, pauses = 0;
    // The comma expression counts the attempt and then reports failure. A pause belongs between
    // two attempts and not after the last, so 20 attempts make 19 pauses.
    EXPECT_FALSE(webctl::PostWithRetry([&] { return ++tries, false; }, 20, [&] { ++pauses; }));
    EXPECT_EQ(tries, 20);
    EXPECT_EQ(pauses, 19);
    tries = 0;
    // The third attempt succeeds and ends the loop at once, 17 short of the bound.
    EXPECT_TRUE(webctl::PostWithRetry([&] { return ++tries == 3; }, 20, [] {}));
    EXPECT_EQ(tries, 3);
}

} // namespace
