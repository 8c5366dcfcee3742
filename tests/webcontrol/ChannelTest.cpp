// The control's channel to the client, against a fake client: a dialog-class window titled
// with the product's name in this test program, whose image is registered as the product's
// "path". What the control sends it, what the page hears, and the control's refusals.
#include "WebControlFixture.h"
#include "WebPageWindow.h"

#include "classlib/Format.h"

#include <memory>

namespace {

using classlib::DispArg;
using testsupport::PageContainer;
using testsupport::RegistryValueGuard;
using testsupport::WebPageWindow;
namespace method = webctl::method;
namespace event = webctl::event;

// The logins pass this name and the fake client carries it as its title; the registry key below
// ends in it, so the two constants must change together.
constexpr wchar_t kProduct[] = L"VelmoraChannelTest";
constexpr wchar_t kProductKey[] = L"Software\\BrenloSoft\\VelmoraChannelTest";

// Registered as the product's program, this path makes windows of the test process count as the
// product's own.
std::wstring OwnImage() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// The size counts the terminator, as REG_SZ data should: a text of 3 characters is written as 8
// bytes.
void WriteValue(const wchar_t *key, const wchar_t *name, const std::wstring &text) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, text.c_str(),
                      static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// With 1 a login is held back for a later retry; with 0 it is handed to a running client at once.
void WriteLogoutState(DWORD value) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, webctl::kCommonKey, L"Logout_State", REG_DWORD, &value,
                      sizeof(value));
}

// The nine arguments of SetLogin and SetLogin2.
struct LoginArgs {
    // LoginText spells out the values below once more, so a changed default has to be changed
    // there too. The product is the exception: it selects the client and is not part of the
    // handed-over text.
    std::wstring product = kProduct;
    std::wstring server = L"127.0.0.1";
    short port = 9000;
    std::wstring id = L"demo";
    std::wstring name = L"Demo User";
    std::wstring password = L"secret";
    long group = 7;
    short mode = 0;
    std::wstring language = L"Dialex_Eng.dll";
};

class Channel : public ::testing::Test {
protected:
    // The registry is prepared before the control exists, so nothing left from an earlier run can
    // influence it: the program path names this image, no skin folder is set and no logout is
    // under way.
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(ole.Result()));
        WriteValue(kProductKey, L"path", OwnImage());
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kProductKey, L"SkinFilePath");
        WriteLogoutState(0);
        control = webtest::MakeControl(probe);
        ASSERT_TRUE(control);
        ASSERT_EQ(page.Create(control.Get()), S_OK);
        ASSERT_NE(Control(), nullptr);
        page.ClearEvents(); // the creation's OnResultLoginComplete(0)
    }

    // Asks the page each time, so a test that needs the handle after destroying the control must
    // keep a copy beforehand.
    HWND Control() const { return page.ControlWindow(); }
    // Both login methods take the same arguments in the same order, so one helper serves them and
    // only the dispatch id differs.
    HRESULT Login(const LoginArgs &a, DISPID id = method::SetLogin) {
        return page.Call(id, {DispArg::String(a.product), DispArg::String(a.server), DispArg::Short(a.port),
                              DispArg::String(a.id), DispArg::String(a.name), DispArg::String(a.password),
                              DispArg::Long(a.group), DispArg::Short(a.mode), DispArg::String(a.language)});
    }
    // The text expected for an unchanged LoginArgs. The control adds its own window, in decimal,
    // between password and group: for handle 0x1234 the middle reads "secret,4660,7,0".
    std::wstring LoginText() const {
        return classlib::Format(L"127.0.0.1,9000,demo,Demo User,secret,%llu,7,0,Dialex_Eng.dll",
                                static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(Control())));
    }
    // The handle as decimal text, the form in which record 407 carries it.
    std::wstring WindowText() const { return std::to_wstring(reinterpret_cast<ULONG_PTR>(Control())); }
    // The client's messages to the control, delivered as the client's posts would be.
    void Notify(WPARAM code, LPARAM value) { ::SendMessageW(Control(), webctl::WM_WEB_NOTIFY, code, value); }
    // Like Notify, this returns only after the control has handled the message, so the events it
    // fired can be checked on the next line without pumping.
    void Result(WPARAM code, LPARAM value) { ::SendMessageW(Control(), webctl::WM_WEB_EVENT, code, value); }
    // Sends the text without a terminator, so the control has to take the length from cbData. The
    // sender's window is left null.
    void Record(ULONG_PTR code, const std::wstring &text) {
        COPYDATASTRUCT data = {code, static_cast<DWORD>(text.size() * sizeof(wchar_t)),
                               const_cast<wchar_t *>(text.data())};
        ::SendMessageW(Control(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    // Makes the control know the fake client (a first finding registers nothing). The product's
    // name comes with a login; one without a port hands over nothing else.
    void FindClient() {
        // Port 0 makes the login a refused one, which still leaves the product's name with the
        // control. The question that follows makes it search for the window; 0 is its answer when
        // the client is found and 2 when it is not. The assertions leave only this helper when
        // they fail, not the calling test.
        LoginArgs productOnly;
        productOnly.port = 0;
        ASSERT_EQ(Login(productOnly), S_OK);
        ASSERT_EQ(page.CallShort(method::ASKConferening), 0);
    }
    // Control and fake client share this thread, so one loop delivers the posted messages and
    // timers of both. The time is only an upper bound: the wait ends as soon as the condition
    // holds.
    bool Pump(const std::function<bool()> &condition, DWORD ms = 5000) {
        return testsupport::PumpUntil(condition, ms);
    }
    // Keeps the order of arrival, so back() is the newest text of that code and size() tells how
    // often it was sent.
    std::vector<std::wstring> RecordTexts(ULONG_PTR code) const {
        std::vector<std::wstring> texts;
        for (const auto &r : client->Records())
            if (r.code == code)
                texts.push_back(r.text);
        return texts;
    }
    // An event that was not fired yields the single text "(none)", so a comparison fails with a
    // readable message instead of reading through a null pointer.
    std::vector<std::wstring> Args(DISPID id) const {
        const PageContainer::Event *e = page.Last(id);
        return e ? e->args : std::vector<std::wstring>{L"(none)"};
    }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // page goes first, then the fake client, then the reference to the control, and the OLE scope
    // ends after all of them.
    webtest::OleScope ole;
    webtest::ServiceHostSetting serviceHost{webtest::kServiceHost};
    // The guards are constructed before SetUp writes anything, so they remember the values from
    // before the test, and they put them back after page and client are gone.
    RegistryValueGuard pathGuard{HKEY_CURRENT_USER, kProductKey, L"path"};
    RegistryValueGuard skinGuard{HKEY_CURRENT_USER, kProductKey, L"SkinFilePath"};
    RegistryValueGuard logoutGuard{HKEY_CURRENT_USER, webctl::kCommonKey, L"Logout_State"};
    // Handed to the control when it is made, so it has to be declared before the control and the
    // page in order to outlive them.
    webtest::ServiceProbe probe;
    classlib::ComPtr<IUnknown> control;
    // Held by pointer so that a test can remove the client or replace it by a new instance halfway
    // through.
    std::unique_ptr<WebPageWindow> client = std::make_unique<WebPageWindow>(kProduct);
    PageContainer page{webtest::kServicePage};
};

TEST_F(Channel, RefusedLoginsSendNothingAndStartNothing) {
    struct Case {
        const char *name;
        void (*change)(LoginArgs &);
        const wchar_t *logged; // null: refused without an error line
    };
    // Each row starts from the valid defaults and spoils what one rule looks at, so nothing else
    // can explain the refusal. The group row needs two changes, because the rule concerns the
    // group together with the missing password.
    const Case cases[] = {
        {"port 0", [](LoginArgs &a) { a.port = 0; }, nullptr},
        {"empty server", [](LoginArgs &a) { a.server.clear(); }, nullptr},
        {"group 65535 and no password",
         [](LoginArgs &a) {
             a.group = 65535;
             a.password.clear();
         },
         nullptr},
        {"comma in the name", [](LoginArgs &a) { a.name = L"User, Demo"; }, L"a comma in a field"},
        {"line feed in the id", [](LoginArgs &a) { a.id = L"de\nmo"; }, L"a line feed inside a field"},
        {"product with a path", [](LoginArgs &a) { a.product = L"..\\Velmora"; }, L"is not a plain name"},
        {"product of another key", [](LoginArgs &a) { a.product = L"Common\\x"; }, L"is not a plain name"},
        // The language names a library of the client's folder: a path would load any library.
        {"language in a sub-folder", [](LoginArgs &a) { a.language = L"Skin\\Dialex_x.dll"; },
         L"is not a plain file name"},
        {"language above the folder", [](LoginArgs &a) { a.language = L"..\\..\\x\\Dialex_x.dll"; },
         L"is not a plain file name"},
        {"language on a share", [](LoginArgs &a) { a.language = L"\\\\host\\s\\Dialex_x.dll"; },
         L"is not a plain file name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the expected line has to come from this row. The client's records and
        // the starts are not cleared: they must stay empty over all rows.
        probe.log.clear();
        LoginArgs args;
        c.change(args);
        EXPECT_EQ(Login(args), S_OK); // refusals are logged, never thrown
        EXPECT_EQ(Login(args, method::SetLogin2), S_OK);
        EXPECT_TRUE(client->Records().empty());
        EXPECT_TRUE(probe.starts.empty());
        if (c.logged) {
            EXPECT_TRUE(probe.Logged(c.logged));
        }
    }
    // The same client takes a good login at once.
    EXPECT_EQ(Login(LoginArgs{}), S_OK);
    // Stops the test here if nothing arrived, since the next lines index the first record. Exactly
    // one record also shows that no refused login was kept and sent late.
    ASSERT_EQ(client->Records().size(), 1u);
    EXPECT_EQ(client->Records()[0].code, 1u);
    EXPECT_EQ(client->Records()[0].text, LoginText());
    EXPECT_TRUE(probe.starts.empty());
}

TEST_F(Channel, ALoginWaitsWhileTheClientLogsOutThenStartsANewOneOrHandsItOver) {
    // Still logging out when the retry comes: a new client is started with the login.
    WriteLogoutState(1);
    // The call succeeds although nothing is sent or started yet; the outcome is left to the retry,
    // which needs the message loop to run.
    EXPECT_EQ(Login(LoginArgs{}), S_OK);
    EXPECT_TRUE(client->Records().empty());
    ASSERT_TRUE(Pump([&] { return !probe.starts.empty(); }));
    EXPECT_TRUE(client->Records().empty());
    // A reference into the probe's list, valid only until the list is cleared for the second half.
    const webctl::ProgramStart &start = probe.starts[0];
    EXPECT_EQ(start.verb, L"open");
    EXPECT_EQ(start.file, OwnImage());
    EXPECT_EQ(start.parameters, LoginText());
    // The working folder is the program's path up to its last backslash, without it: C:\bin\a.exe
    // gives C:\bin.
    EXPECT_EQ(start.folder, OwnImage().substr(0, OwnImage().rfind(L'\\')));
    EXPECT_EQ(start.show, SW_SHOWNORMAL);

    // Done logging out by then: the login goes to the client once, after the wait.
    probe.starts.clear();
    // The state is still 1 here, so this login is held back like the first.
    EXPECT_EQ(Login(LoginArgs{}), S_OK);
    EXPECT_TRUE(client->Records().empty());
    // Written before the loop runs again, so the retry timer finds the logout finished.
    WriteLogoutState(0);
    ASSERT_TRUE(Pump([&] { return !client->Records().empty(); }));
    client->Pump(300); // the retry timer went with its one period
    // The extra 300 ms above give a repeated retry the time to show itself; a second hand-over
    // would make this 2.
    ASSERT_EQ(client->Records().size(), 1u);
    EXPECT_EQ(client->Records()[0].text, LoginText());
    EXPECT_TRUE(probe.starts.empty());
}

TEST_F(Channel, OnlyAWindowOfTheProductsOwnProgramIsTakenForTheClient) {
    FindClient();
    // A first finding registers: the client answers only registered page windows.
    ASSERT_EQ(client->CountNotices(WebPageWindow::kWebEvent, 424), 1u);
    // The registration carries the control's window as its value, the same form RegisterWith uses.
    EXPECT_EQ(client->Notices()[0].value, reinterpret_cast<LPARAM>(Control()));
    // A new instance replaced the known client: adopted and told the control's window.
    client = std::make_unique<WebPageWindow>(kProduct);
    // The new window was created before the assignment destroyed the old one, so its handle
    // differs from the one the control knows, and the control has to search again.
    EXPECT_EQ(page.CallShort(method::ASKConferening), 0);
    // The new object started with empty lists, so this registration can only be the second one,
    // not the one counted above.
    ASSERT_EQ(client->CountNotices(WebPageWindow::kWebEvent, 424), 1u);
    EXPECT_EQ(client->Notices()[0].value, reinterpret_cast<LPARAM>(Control()));

    // The same title in a program that is not the product's: neither found nor adopted.
    WriteValue(kProductKey, L"path", testsupport::BinFolder() + L"\\test_idle.exe");
    // Title and class still match; only the registered path now differs from the image that owns
    // the window. That alone turns the answer from 0 into 2.
    EXPECT_EQ(page.CallShort(method::ASKConferening), 2);
    EXPECT_EQ(Args(event::OnOCXError), (std::vector<std::wstring>{L"118", L"0"})); // it was known before
    EXPECT_TRUE(probe.Logged(L"is not the product's program"));
    // Naming the window directly does not get round the rule: the control compares the window's
    // program here as well.
    Notify(ToWeb_ClientWindow, reinterpret_cast<LPARAM>(client->Handle()));
    EXPECT_TRUE(probe.Logged(L"not adopted"));
    EXPECT_EQ(page.Call(method::REQConfDelete, {DispArg::Short(5)}), S_OK);
    // Commands of this kind are posted, so a count of 0 means something only after the loop had
    // the chance to deliver one.
    client->Pump(50);
    EXPECT_EQ(client->CountNotices(WebPageWindow::kWebEvent, 402), 0u);

    // The product's program names its window: adopted.
    WriteValue(kProductKey, L"path", OwnImage());
    // The same message with the same handle as before, now accepted because only the registered
    // path has changed back.
    Notify(ToWeb_ClientWindow, reinterpret_cast<LPARAM>(client->Handle()));
    EXPECT_EQ(page.Call(method::REQConfDelete, {DispArg::Short(-2)}), S_OK);
    ASSERT_TRUE(Pump([&] { return client->CountNotices(WebPageWindow::kWebEvent, 402) == 1; }));
    // The short -2 has the bits 0xFFFE; widened without its sign it would arrive as 65534.
    EXPECT_EQ(client->Notices().back().value, -2); // sign-extended
}

TEST_F(Channel, TheStatusNoticeSendsTheSkinFolderThenAsksForBothLists) {
    testsupport::TempFolder skin;
    // The package inside is named after its folder, pkg\pkg.zip, and holds only two bytes: this
    // test needs the file to be there, not to be a real archive.
    const std::wstring folder = skin.Path() + L"\\pkg";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    testsupport::WriteFileBytes(folder + L"\\pkg.zip", "PK");
    // Registered with a forward slash on purpose: the record checked below has to carry the path
    // with backslashes only.
    WriteValue(kProductKey, L"SkinFilePath", skin.Path() + L"/pkg");
    FindClient();

    Notify(ToWeb_Status, 0x00000101); // connected, in the lobby
    // Both records are sent, not posted, so they are here already; the 404 request below is posted
    // and needs the loop.
    ASSERT_EQ(client->Records().size(), 2u);
    // Every record names the control's window as its sender.
    EXPECT_EQ(client->Records()[0].sender, Control());
    EXPECT_EQ(client->Records()[1].sender, Control());
    EXPECT_EQ(client->Records()[0].code, 419u);
    // The skin folder has to come before the list request, which the positions 0 and 1 hold the
    // control to.
    EXPECT_EQ(client->Records()[0].text, folder);
    EXPECT_EQ(client->Records()[1].code, 407u);
    EXPECT_EQ(client->Records()[1].text, WindowText());
    ASSERT_TRUE(Pump([&] { return client->CountNotices(WebPageWindow::kWebEvent, 404) == 1; }));
    EXPECT_EQ(client->Notices().back().value, reinterpret_cast<LPARAM>(Control()));

    // Already in the lobby: the lists again, the skin folder not.
    Notify(ToWeb_Status, 0x00000101);
    // Over both notices the skin folder counts once and the list request twice, so the folder
    // depends on entering the lobby and not on the notice itself.
    EXPECT_EQ(RecordTexts(419).size(), 1u);
    EXPECT_EQ(RecordTexts(407).size(), 2u);
}

TEST_F(Channel, TheClientsRecordsBecomeTheirEvents) {
    struct Case {
        ULONG_PTR code;
        std::wstring text;
        DISPID event;
        std::vector<std::wstring> args;
    };
    // The rows also fix how numbers are converted. A flag of 7 reaches the page as 1, yet 65536
    // becomes 0, because the cut to 16 bits comes first. By the same cut 70000 becomes 70000 -
    // 65536 = 4464. Code 382 brings two of thirteen fields: the missing texts arrive empty and the
    // missing numbers as 0.
    const Case cases[] = {
        {100, L"dee\nDee Okafor\n7", event::OnResultOnlineUserInfo, {L"dee", L"Dee Okafor", L"1"}},
        {231, L"ann\nAnn Lee\n0", event::OnResultOnlineUserInfo, {L"ann", L"Ann Lee", L"0"}},
        {231, L"cy\nCy\n65536", event::OnResultOnlineUserInfo, {L"cy", L"Cy", L"0"}}, // kept to 16 bits
        {101, L"bob\nBob Marsh", event::OnResultOfflineUserInfo, {L"bob", L"Bob Marsh"}},
        {110, L"12", event::OnResultConfClose, {L"12"}},
        {341, L"70000", event::OnResultConfClose, {L"4464"}},
        {251, L"3\n2\ncy\nCy Tanaka", event::OnResultConfInUserList, {L"3", L"2", L"cy", L"Cy Tanaka"}},
        {5, L"1\n0\n1", event::OnUseRemoteCtrl, {L"1", L"0", L"1"}},
        {1011, L"one\ntwo", event::OnResultQuery, {L"one\ntwo"}},
        {241,
         L"3\nWeekly\n8\nann\nAnn Lee\n10\n2\n1\npw\n26/01/02 10:00\nC-3\n1\n0",
         event::OnResultConfOpenInfo,
         {L"3", L"Weekly", L"8", L"ann", L"Ann Lee", L"10", L"2", L"1", L"pw", L"26/01/02 10:00", L"C-3",
          L"1", L"0"}},
        {382,
         L"4\nX",
         event::OnResultConfInfoUpdate,
         {L"4", L"X", L"0", L"", L"", L"0", L"0", L"0", L"", L"", L"", L"0", L"0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        page.ClearEvents();
        Record(c.code, c.text);
        // One record makes exactly one event; the assertion also protects the index in the next
        // lines.
        ASSERT_EQ(page.Events().size(), 1u);
        EXPECT_EQ(page.Events()[0].id, c.event);
        EXPECT_EQ(page.Events()[0].args, c.args);
    }

    // A record longer than its buffer is cut to 2000 bytes less one character before it is split.
    page.ClearEvents();
    // The text has 2 + 1498 = 1500 characters, 3000 bytes. Cut to 1998 bytes it keeps 999
    // characters, and without the leading "1" and line feed 997 of the x remain.
    Record(120, L"1\n" + std::wstring(1498, L'x'));
    const std::vector<std::wstring> cut = Args(event::OnResultConfInfoUpdate);
    // The event has its full thirteen arguments although the cut text holds only two fields.
    ASSERT_EQ(cut.size(), 13u);
    EXPECT_EQ(cut[1], std::wstring(997, L'x'));
    // The third field is a number that the record does not bring, hence 0 and not an empty text.
    EXPECT_EQ(cut[2], L"0");

    // Codes the control does not read, and a record without its data, fire nothing.
    page.ClearEvents();
    Record(232, L"x");
    Record(999, L"1\n2");
    // Claims 40 bytes but points to nothing, so the control has to look at the pointer before it
    // relies on the size.
    COPYDATASTRUCT broken = {100, 40, nullptr};
    ::SendMessageW(Control(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&broken));
    // Covers all three messages at once, as the events were cleared only before the first.
    EXPECT_TRUE(page.Events().empty());
    EXPECT_TRUE(probe.Logged(L"without data dropped"));
}

TEST_F(Channel, NoticesAndResultsSetTheStateAndFireTheirEvents) {
    Result(ToWeb_LoginComplete, 0);
    EXPECT_EQ(Args(event::OnResultLoginComplete), std::vector<std::wstring>{L"1"});
    // The state has to be 1 here, so that the 0 at the end of the test shows a change made by the
    // rows.
    EXPECT_EQ(page.CallShort(method::REQLoginCompleteState), 1);

    struct Case {
        UINT message;
        WPARAM code;
        LPARAM value;
        std::vector<DISPID> events;
        std::vector<std::wstring> lastArgs;
    };
    const UINT notify = webctl::WM_WEB_NOTIFY, result = webctl::WM_WEB_EVENT;
    // The rows run one after another on the same control. The first four are failures: each tells
    // the page that the login is gone and only then names the error. ToWeb_ClientLeft reports 114
    // and not the 4044 it came with, while ToWeb_Error hands on the number it was given. Codes the
    // control does not act on fire nothing.
    const Case cases[] = {
        {notify, ToWeb_ClientClosed, 0, {event::OnResultLoginComplete, event::OnOCXError}, {L"119", L"0"}},
        {notify, ToWeb_ClientLeft, 4044, {event::OnResultLoginComplete, event::OnOCXError}, {L"114", L"0"}},
        {notify, ToWeb_LoginFailed, 0, {event::OnResultLoginComplete, event::OnOCXError}, {L"121", L"0"}},
        {notify, ToWeb_Error, 114, {event::OnResultLoginComplete, event::OnOCXError}, {L"114", L"0"}},
        {notify, ToWeb_LobbyAgendaComplete, 1, {event::OnResultLobbyAgendaComplete}, {L"1"}},
        {notify, ToWeb_PptSlideShow, 1, {event::OnResultUsePPTSlideShow}, {L"1"}},
        {notify, 999, 1, {}, {}},
        {result, ToWeb_ConfJoinResult, 7, {event::OnResultConfJoin}, {L"7"}},
        {result, ToWeb_ConfInFailed, 1009, {event::OnConferenceInFailed}, {L"1009"}},
        {result, ToWeb_ConfOpenFailed, 117, {event::OnConferenceInFailed}, {L"117"}},
        {result, ToWeb_ConfJoinByCodeResult, -1, {event::OnResultConfJoinConfCode}, {L"-1"}},
        {result, ToWeb_UserRoomIndex, 4, {event::OnResultUserRoomIndex}, {L"4"}},
        {result, ToWeb_ConferenceOut, 2, {event::OnResultConferenceOut}, {L"2"}},
        {result, DAT_LOBY_USERLIST_END, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        page.ClearEvents();
        ::SendMessageW(Control(), c.message, c.code, c.value);
        // Compares number and order of the events; the arguments are compared only for the last
        // one.
        EXPECT_EQ(page.Sequence(), c.events);
        if (!c.events.empty()) {
            EXPECT_EQ(page.Events().back().args, c.lastArgs);
        }
    }
    // The failure rows reset the state, and no later row, such as a successful join, sets it
    // again.
    EXPECT_EQ(page.CallShort(method::REQLoginCompleteState), 0);
}

TEST_F(Channel, RequestsAreCheckedBeforeTheyReachTheClient) {
    FindClient();
    // Not connected: the error sequence, nothing sent.
    EXPECT_EQ(page.Call(method::REQConfJoin, {DispArg::Short(3)}), S_OK);
    // The full list since SetUp cleared it, so it also shows that finding the client fired nothing
    // at the page.
    EXPECT_EQ(page.Sequence(), (std::vector<DISPID>{event::OnResultLoginComplete, event::OnOCXError}));
    EXPECT_EQ(Args(event::OnOCXError), (std::vector<std::wstring>{L"120", L"0"}));
    EXPECT_EQ(Args(event::OnResultLoginComplete), std::vector<std::wstring>{L"0"});
    // Connected but outside the lobby: nothing at all.
    Notify(ToWeb_LoggedIn, 0);
    // Cleared after the notice, so an event of the login itself is not mistaken for an answer to
    // the requests.
    page.ClearEvents();
    EXPECT_EQ(page.Call(method::REQConfJoin, {DispArg::Short(3)}), S_OK);
    EXPECT_EQ(page.Call(method::REQConfList), S_OK);
    EXPECT_TRUE(page.Events().empty());
    client->Pump(50);
    EXPECT_TRUE(client->Records().empty());
    // Only the control's registration (424, its first finding of the client) reached it.
    EXPECT_EQ(client->Notices().size(), client->CountNotices(WebPageWindow::kWebEvent, 424));

    // In the lobby and ready: the join goes out; a second one finds the client in a conference.
    Result(ToWeb_SkinRequest, 0);
    EXPECT_EQ(page.Call(method::REQConfJoin, {DispArg::Short(3)}), S_OK);
    // Read without pumping, because the join is a record and is therefore sent.
    EXPECT_EQ(RecordTexts(401), std::vector<std::wstring>{L"3"});
    EXPECT_EQ(page.Call(method::REQConfJoin, {DispArg::Short(4)}), S_OK);
    // The control takes the client to be in a conference once the join is out, without waiting for
    // a result, so the next join ends in error 122.
    EXPECT_EQ(Args(event::OnOCXError), (std::vector<std::wstring>{L"122", L"0"}));
    EXPECT_EQ(RecordTexts(401).size(), 1u);

    // Out of the conference again: an open with a long title sends its first 128 characters.
    Result(ToWeb_ConfLeft, 0);
    const std::wstring title(200, L't');
    EXPECT_EQ(page.Call(method::REQConfOpen, {DispArg::Short(8), DispArg::String(L"C-9"),
                                              DispArg::String(title), DispArg::String(L"pw")}),
              S_OK);
    // The fields are index, code, title and password. Only the title is shortened, so the password
    // still stands in its place after it.
    EXPECT_EQ(RecordTexts(400), std::vector<std::wstring>{L"8\nC-9\n" + title.substr(0, 128) + L"\npw"});
    // A line feed inside a field would shift the client's fields: that command is refused.
    Result(ToWeb_ConfLeft, 0);
    // The control was told again that the conference is over, so the line feed and not the
    // conference state is what stops this open.
    EXPECT_EQ(page.Call(method::REQConfOpen, {DispArg::Short(8), DispArg::String(L"C-9"),
                                              DispArg::String(L"two\nlines"), DispArg::String(L"")}),
              S_OK);
    EXPECT_EQ(page.Call(method::REQSendMessage,
                        {DispArg::String(L"ann\n1"), DispArg::String(L"Ann"), DispArg::Short(0)}),
              S_OK);
    // Still the one record of the long title: the refused open was dropped whole, not sent with
    // the line feed removed.
    EXPECT_EQ(RecordTexts(400).size(), 1u);
    EXPECT_TRUE(RecordTexts(408).empty());
    EXPECT_TRUE(probe.Logged(L"[REQConfOpen] refused: a line feed"));
    // The fields of the other commands, in their order.
    EXPECT_EQ(page.Call(method::SetURLInfo, {DispArg::Short(1), DispArg::String(L"http://127.0.0.1/i"),
                                             DispArg::Short(1), DispArg::Short(640), DispArg::Short(480)}),
              S_OK);
    // The order differs from the call: the third argument, 1, moves behind width and height to the
    // end.
    EXPECT_EQ(RecordTexts(1010), std::vector<std::wstring>{L"1\nhttp://127.0.0.1/i\n640\n480\n1"});
    EXPECT_EQ(page.Call(method::SetConfSetting, {DispArg::Long(132), DispArg::Long(-5)}), S_OK);
    // The value stays signed in its text form.
    EXPECT_EQ(RecordTexts(417), std::vector<std::wstring>{L"132\n-5"});
    EXPECT_EQ(page.Call(method::SetConfTypeComplete), S_OK);
    ASSERT_EQ(RecordTexts(422).size(), 1u);
    // The text alone could not tell an empty record from one whose data pointer is null; the byte
    // count shows that the command really has length 0.
    EXPECT_EQ(client->Records().back().bytes, 0u);
}

TEST_F(Channel, QueriesShortcutsAndEbookTextsKeepToTheirRules) {
    struct Query {
        const wchar_t *query;
        const wchar_t *answer;
    };
    // The answer is what stands between the first and the second line feed. Without a line feed,
    // or with nothing after it, the answer is empty but the call still succeeds.
    for (const Query &q : {Query{L"ask\nanswer\nmore", L"answer"}, Query{L"no line feed", L""},
                           Query{L"ask\n", L""}, Query{L"", L""}}) {
        classlib::Variant result;
        ASSERT_EQ(page.Call(method::GetData, {DispArg::String(q.query)}, &result), S_OK);
        // The question mark stands for a result that is not a string; an empty fallback would pass
        // for the empty answers expected here.
        EXPECT_EQ(classlib::DispValue(result.Get()).AsString().value_or(L"?"), q.answer);
    }

    // Needed only from here on: the queries above are answered without a known client.
    FindClient();
    struct Shortcut {
        const char *name;
        const wchar_t *title;
        const wchar_t *url;
        // Both the expected return value and the number of records the call adds.
        short want;
    };
    const Shortcut shortcuts[] = {
        {"service page", L"Velmora", L"http://127.0.0.1/lobby", 1},
        {"https and port", L"Velmora Room", L"HTTPS://127.0.0.1:8443/r?x=1", 1},
        {"empty address", L"Velmora", L"", 0},
        {"empty name", L"", L"http://127.0.0.1/", 0},
        {"other site", L"Velmora", L"http://other.example/", 0},
        {"user info", L"Velmora", L"http://127.0.0.1@other.example/", 0},
        {"local file", L"Velmora", L"file:///C:/Windows/notepad.exe", 0},
        {"path in the name", L"..\\..\\Startup\\x", L"http://127.0.0.1/", 0},
        {"device name", L"CON", L"http://127.0.0.1/", 0},
    };
    for (const Shortcut &s : shortcuts) {
        SCOPED_TRACE(s.name);
        // Texts of earlier rows stay in the client's list, so each row is measured by its growth.
        const size_t before = RecordTexts(411).size();
        EXPECT_EQ(page.CallShort(method::MakeShortCut, {DispArg::String(s.title), DispArg::String(s.url)}),
                  s.want);
        EXPECT_EQ(RecordTexts(411).size(), before + static_cast<size_t>(s.want));
        // The size check above does not end the test when it fails, so back() is kept from an
        // empty list.
        if (s.want && !RecordTexts(411).empty()) {
            EXPECT_EQ(RecordTexts(411).back(), std::wstring(s.title) + L"\n" + s.url);
        }
    }

    // The second argument is the longest text allowed. "chapter", the line feed and "one" make 7 +
    // 1 + 3 = 11, one more than 10.
    EXPECT_EQ(page.Call(method::REQEbookTxtSet, {DispArg::String(L"chapter\none"), DispArg::Long(10)}), S_OK);
    EXPECT_TRUE(RecordTexts(425).empty()); // 11 characters, more than allowed
    // The limit is inclusive: 11 characters pass a limit of 11. The line feed is allowed here, as
    // the text is the record's only field and can shift no other.
    EXPECT_EQ(page.Call(method::REQEbookTxtSet, {DispArg::String(L"chapter\none"), DispArg::Long(11)}), S_OK);
    EXPECT_EQ(RecordTexts(425), std::vector<std::wstring>{L"chapter\none"});
    EXPECT_EQ(page.Call(method::REQEbookTxtSet, {DispArg::String(L""), DispArg::Long(11)}), S_OK);
    // An empty text is not sent, although it is within the limit; the count stays at the one
    // record above.
    EXPECT_EQ(RecordTexts(425).size(), 1u);
}

TEST_F(Channel, ExecuteFileNeverStartsWhatThePageNames) {
    // No setup was downloaded and kept: whatever the page names, nothing starts; kind 0 and 1
    // report their error, other kinds nothing.
    struct Case {
        long kind;
        const wchar_t *data;
        const wchar_t *code; // null: no error fired
    };
    // The data is a program and its arguments, separated by a line feed. The rows try a bare name,
    // a full path and a command line, and the error depends on the kind alone, not on what is
    // named.
    const Case cases[] = {
        {0, L"Velmora\n", L"110"},
        {1, L"C:\\x.exe\n", L"113"},
        {1, L"cmd.exe\n/c del /q C:\\*", L"113"},
        {2, L"C:\\x.exe\n", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        page.ClearEvents();
        probe.log.clear();
        EXPECT_EQ(page.Call(method::ExecuteFile, {DispArg::Long(c.kind), DispArg::String(c.data)}), S_OK);
        if (c.code) {
            EXPECT_EQ(page.Sequence(),
                      (std::vector<DISPID>{event::OnResultLoginComplete, event::OnOCXError}));
            EXPECT_EQ(Args(event::OnOCXError), (std::vector<std::wstring>{c.code, L"0"}));
        } else {
            EXPECT_TRUE(page.Events().empty());
        }
        // Expected for kind 2 as well: the page hears nothing there, but the refusal is still
        // logged.
        EXPECT_TRUE(probe.Logged(L"is not the setup this control downloaded and verified"));
    }
    // Checked after the loop, so one start in any row would fail the test.
    EXPECT_TRUE(probe.starts.empty());
    EXPECT_TRUE(client->Records().empty());
}

TEST_F(Channel, TheStartVerbFollowsTheElevationRule) {
    struct Case {
        const char *name;
        webctl::TokenFacts facts;
        const wchar_t *verb;
    };
    // "runas" needs three things together: version 6 or later, a limited token and an
    // administrator behind it. The other rows each lack at least one of them and fall back to
    // "open".
    const Case cases[] = {
        {"limited token of an administrator", {10, TokenElevationTypeLimited, true}, L"runas"},
        {"limited token of a user", {10, TokenElevationTypeLimited, false}, L"open"},
        {"full token", {10, TokenElevationTypeFull, false}, L"open"},
        {"no split token", {6, TokenElevationTypeDefault, true}, L"open"},
        {"before Vista", {5, TokenElevationTypeLimited, true}, L"open"},
    };
    const std::wstring folder = OwnImage().substr(0, OwnImage().rfind(L'\\'));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        probe.facts = c.facts;
        probe.starts.clear();
        EXPECT_EQ(Login(LoginArgs{}, method::SetLogin2), S_OK); // always starts the program
        // One start for each login, even though the fake client is running and SetLogin would have
        // handed the login to it.
        ASSERT_EQ(probe.starts.size(), 1u);
        EXPECT_EQ(probe.starts[0].verb, c.verb);
        EXPECT_EQ(probe.starts[0].file, OwnImage());
        EXPECT_EQ(probe.starts[0].parameters, LoginText());
        // The working folder is given only with "open"; a start with "runas" leaves it empty.
        EXPECT_EQ(probe.starts[0].folder, std::wstring(c.verb) == L"open" ? folder : L"");
    }
    EXPECT_TRUE(client->Records().empty());

    // A start the shell refuses tells the page that no client could be started.
    probe.startSucceeds = false;
    page.ClearEvents();
    EXPECT_EQ(Login(LoginArgs{}, method::SetLogin2), S_OK);
    // The control turns the failed start into error 110 for the page, while the method itself
    // still returns S_OK.
    EXPECT_EQ(Args(event::OnOCXError), (std::vector<std::wstring>{L"110", L"0"}));
    // No program registered: nothing to start.
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kProductKey, L"path");
    probe.starts.clear();
    // With the client gone, SetLogin has no window to hand the login to and has to look for a
    // program to start, which is the path under test here.
    client.reset();
    EXPECT_EQ(Login(LoginArgs{}), S_OK);
    EXPECT_TRUE(probe.starts.empty());
    EXPECT_TRUE(probe.Logged(L"no program path registered"));
}

TEST_F(Channel, ADestroyedControlUnregistersFromItsClientAndPostsNothingWithoutOne) {
    FindClient();
    // Kept now, because the comparisons below need the handle after the window is gone.
    const HWND window = Control();
    page.Destroy();
    EXPECT_FALSE(::IsWindow(window));
    // The message is posted to the client's window, so it still arrives after the control that
    // posted it has been destroyed.
    ASSERT_TRUE(Pump([&] { return client->CountNotices(WebPageWindow::kWebEvent, 1006) == 1; }));
    EXPECT_EQ(client->Notices().back().value, reinterpret_cast<LPARAM>(window));

    // A control that never knew a client has nobody to tell, and leaves no stray thread message.
    PageContainer second{webtest::kServicePage};
    // This control gets no login and no question, so it never searches for a client, even though
    // one is still running while it is created.
    classlib::ComPtr<IUnknown> other = webtest::MakeControl(probe);
    ASSERT_EQ(second.Create(other.Get()), S_OK);
    client.reset();
    second.Destroy();
    MSG msg;
    // The handle -1 limits the search to messages without a window. Posting to a null window would
    // leave exactly such a message in this thread's queue, and the equal bounds leave only the
    // command message to look for.
    EXPECT_FALSE(::PeekMessageW(&msg, reinterpret_cast<HWND>(-1), webctl::WM_WEB_EVENT, webctl::WM_WEB_EVENT,
                                PM_REMOVE));
}

// Another site's page: every method is refused and nothing reaches the client or the page.
TEST_F(Channel, AnotherSitesPageIsRefusedEverything) {
    // Besides the address a row says by which way the control learns it, since the check has to
    // hold for each of them.
    struct Page {
        const char *name;
        std::wstring address;
        PageContainer::AddressFrom from;
    };
    // The subdomain row begins with the service's address, but its host ends in other.example, so
    // comparing only the start of the address would let it in. A page without any address is
    // refused too.
    const Page pages[] = {
        {"other host", webtest::kOtherPage, PageContainer::AddressFrom::Moniker},
        {"host as a subdomain", L"http://127.0.0.1.other.example/page", PageContainer::AddressFrom::Moniker},
        {"local file", L"file:///C:/page.html", PageContainer::AddressFrom::Moniker},
        {"other host through the browser", webtest::kOtherPage, PageContainer::AddressFrom::Browser},
        {"no address", L"", PageContainer::AddressFrom::Nowhere},
    };
    // The fixture's own control finds the client first, so its registration is the only notice the
    // client may hold at the end.
    FindClient();
    for (const Page &p : pages) {
        SCOPED_TRACE(p.name);
        PageContainer other{p.address, p.from};
        classlib::ComPtr<IUnknown> refused = webtest::MakeControl(probe);
        ASSERT_EQ(other.Create(refused.Get()), S_OK);
        const HWND window = other.ControlWindow();
        // Unlike a login with a bad field, which returns S_OK and is only logged, a call from a
        // foreign page fails with E_ACCESSDENIED before its arguments matter.
        EXPECT_EQ(other.Call(method::SetLogin, {DispArg::String(kProduct), DispArg::String(L"127.0.0.1"),
                                                DispArg::Short(9000), DispArg::String(L"demo"),
                                                DispArg::String(L"Demo User"), DispArg::String(L"secret"),
                                                DispArg::Long(7), DispArg::Short(0), DispArg::String(L"x")}),
                  E_ACCESSDENIED);
        EXPECT_EQ(
            other.Call(method::MakeShortCut, {DispArg::String(L"V"), DispArg::String(L"http://127.0.0.1/")}),
            E_ACCESSDENIED);
        EXPECT_EQ(other.Call(method::ASKConferening), E_ACCESSDENIED);
        // This query is answered on the service's page without any client, so only the page's
        // address can be the reason for the refusal.
        EXPECT_EQ(other.Call(method::GetData, {DispArg::String(L"a\nb")}), E_ACCESSDENIED);
        EXPECT_EQ(other.Call(method::AboutBox), E_ACCESSDENIED);
        // The client's messages to this control are dropped as well.
        ::SendMessageW(window, webctl::WM_WEB_EVENT, ToWeb_LoginComplete, 0);
        ::SendMessageW(window, webctl::WM_WEB_NOTIFY, ToWeb_Status, 0x101);
        // Safety is refused for every interface.
        classlib::ComPtr<IObjectSafety> safety;
        // The interface itself is handed out; the refusal comes from its answers.
        ASSERT_EQ(other.Dispatch()->QueryInterface(IID_IObjectSafety, safety.ReceiveVoid()), S_OK);
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 1, 1), E_FAIL);
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IPersistStreamInit, 2, 2), E_FAIL);
        // Start values other than 0, so the zeros checked below must have been written by the
        // call.
        DWORD supported = 9, enabled = 9;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
        EXPECT_EQ(supported, 0u);
        EXPECT_EQ(enabled, 0u);
        other.Destroy();
        client->Pump(50);
        // Not even the event that creating a control fires on the service's page has reached this
        // one.
        EXPECT_TRUE(other.Events().empty());
        EXPECT_TRUE(probe.Logged(L"is not one of the service's"));
    }
    EXPECT_TRUE(client->Records().empty());
    // A registration from one of the refused controls would also have code 424, so this check is
    // about every other command.
    EXPECT_EQ(client->Notices().size(), client->CountNotices(WebPageWindow::kWebEvent, 424));
    EXPECT_TRUE(probe.starts.empty());

    // The service's page told through the browser's location is trusted like through the moniker.
    PageContainer browser{webtest::kServicePage, PageContainer::AddressFrom::Browser};
    classlib::ComPtr<IUnknown> trusted = webtest::MakeControl(probe);
    ASSERT_EQ(browser.Create(trusted.Get()), S_OK);
    EXPECT_EQ(browser.Call(method::GetData, {DispArg::String(L"a\nb")}), S_OK);
    // Without a service host set, no page is the service's.
    ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, webctl::kControlKey, webctl::kServiceHostValue);
    // The very call that succeeded just before on the same control is now refused, so the service
    // host is looked up again for a call and not remembered from creation.
    EXPECT_EQ(browser.Call(method::GetData, {DispArg::String(L"a\nb")}), E_ACCESSDENIED);
    // The fixture's page, which learns its address the other way, loses its access just the same.
    EXPECT_EQ(page.Call(method::GetData, {DispArg::String(L"a\nb")}), E_ACCESSDENIED);
}

} // namespace
