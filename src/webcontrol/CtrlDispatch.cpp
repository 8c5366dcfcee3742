// The page's methods by dispatch id: argument checks and conversion, the site lock, and the
// call of the method with typed arguments.
#include "BLWebManagerCtrl.h"

#include "classlib/Format.h"

#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace webctl {

namespace {

// The converted arguments of one call, first argument at index 0.
class MethodArgs {
public:
    // The length comes from the BSTR itself, so embedded null characters survive. The index must
    // belong to a 't' parameter, since only those were converted to VT_BSTR.
    std::wstring Text(size_t i) const {
        const BSTR b = values[i].bstrVal;
        return b ? std::wstring(b, ::SysStringLen(b)) : std::wstring(); // null counts as empty
    }
    // Keeps the low 16 bits: 50000 (0xC350) becomes -15536, which reads as 50000 again once cast
    // to unsigned short, and 70000 becomes 4464.
    short Short(size_t i) const {
        return static_cast<short>(static_cast<unsigned long>(values[i].lVal) & 0xFFFFu);
    }
    long Long(size_t i) const { return values[i].lVal; }

    // Owns the converted copies. Resizing zeroes the elements, which makes them VT_EMPTY, so the
    // destructor can clear the whole vector even when conversion stopped halfway.
    std::vector<VARIANT> values;
    ~MethodArgs() {
        for (VARIANT &v : values)
            ::VariantClear(&v);
    }
};

// What a method answers.
struct MethodResult {
    // Decides which of the fields below counts. It stays VT_EMPTY for a method that answers
    // nothing, and Invoke then returns an empty variant.
    VARTYPE type = VT_EMPTY;
    short number = 0;
    bool flag = false;
    std::wstring text;
    void Short(short v) {
        type = VT_I2;
        number = v;
    }
    void Bool(bool v) {
        type = VT_BOOL;
        flag = v;
    }
    void Text(std::wstring t) {
        type = VT_BSTR;
        text = std::move(t);
    }
};

using Handler = void (*)(CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &r);

// One method: its id, its name for the log, its parameters ('t' text, 's' short, 'l' long) and
// what it does.
struct Method {
    // Compared with the id the container passes to Invoke. The search stops at the first match, so
    // an id must appear once in the table.
    DISPID id;
    const wchar_t *name;
    // One letter per argument in the order the page writes them. Its length is also the exact
    // argument count Invoke demands, so there are no optional arguments.
    const char *params;
    // Runs only after the arguments were counted and converted, so it can index them without
    // checks of its own.
    Handler call;
};

// Shared by SetLogin and SetLogin2, which take the same nine arguments and differ only in
// alwaysStart. The accessors follow "ttstttlst" letter by letter.
void Login(CBLWebManagerCtrl &c, const MethodArgs &a, bool alwaysStart) {
    c.SetLogin(a.Text(0), a.Text(1), a.Short(2), a.Text(3), a.Text(4), a.Text(5), a.Long(6), a.Short(7),
               a.Text(8), alwaysStart);
}

// Each handler must read argument i with the accessor that fits letter i: Text for 't', Short for
// 's', Long for 'l'. The compiler can't check this, and a mismatch would read the wrong member of
// the VARIANT union. The lambdas capture nothing, which lets them convert to the plain function
// pointers of Handler.
const Method kMethods[] = {
    {method::SetCheckInstallProgram, L"SetCheckInstallProgram", "tt",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.SetCheckInstallProgram(a.Text(0), a.Text(1));
     }},
    {method::SetCheckInstallLanguage, L"SetCheckInstallLanguage", "t",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) { c.SetCheckInstallLanguage(a.Text(0)); }},
    {method::SetSkinFileInfo, L"SetSkinFileInfo", "tt",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.SetSkinFileInfo(a.Text(0), a.Text(1));
     }},
    {method::CheckInstall, L"CheckInstall", "",
     [](CBLWebManagerCtrl &c, const MethodArgs &, MethodResult &r) { r.Short(c.CheckInstallState()); }},
    {method::StartInstall, L"StartInstall", "t",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &r) { r.Bool(c.StartInstall(a.Text(0))); }},
    {method::SetRegsvr32, L"SetRegsvr32", "t",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &r) { r.Bool(c.SetRegsvr32(a.Text(0))); }},
    {method::SetLogin, L"SetLogin", "ttstttlst",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) { Login(c, a, false); }},
    {method::SetLogout, L"SetLogout", "",
     [](CBLWebManagerCtrl &c, const MethodArgs &, MethodResult &) { c.SetLogout(); }},
    {method::REQLoginCompleteState, L"REQLoginCompleteState", "",
     [](CBLWebManagerCtrl &c, const MethodArgs &, MethodResult &r) { r.Short(c.REQLoginCompleteState()); }},
    {method::MakeShortCut, L"MakeShortCut", "tt",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &r) {
         r.Short(c.MakeShortCut(a.Text(0), a.Text(1)));
     }},
    {method::REQConfDelete, L"REQConfDelete", "s",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) { c.REQConfDelete(a.Short(0)); }},
    {method::REQConfJoin, L"REQConfJoin", "s",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) { c.REQConfJoin(a.Short(0)); }},
    {method::REQConfList, L"REQConfList", "",
     [](CBLWebManagerCtrl &c, const MethodArgs &, MethodResult &) { c.REQConfList(); }},
    {method::REQConfOpen, L"REQConfOpen", "sttt",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.REQConfOpen(a.Short(0), a.Text(1), a.Text(2), a.Text(3));
     }},
    {method::REQConfInUserList, L"REQConfInUserList", "s",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) { c.REQConfInUserList(a.Short(0)); }},
    {method::REQOnlineUserList, L"REQOnlineUserList", "",
     [](CBLWebManagerCtrl &c, const MethodArgs &, MethodResult &) { c.REQOnlineUserList(); }},
    {method::REQSendMessage, L"REQSendMessage", "tts",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.REQSendMessage(a.Text(0), a.Text(1), a.Short(2));
     }},
    {method::SetAgendaFilePath, L"SetAgendaFilePath", "sstt",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.SetAgendaFilePath(a.Short(0), a.Short(1), a.Text(2), a.Text(3));
     }},
    {method::ASKConferening, L"ASKConferening", "",
     [](CBLWebManagerCtrl &c, const MethodArgs &, MethodResult &r) { r.Short(c.ASKConferening()); }},
    {method::REQConfInvite, L"REQConfInvite", "tt",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.REQConfInvite(a.Text(0), a.Text(1));
     }},
    {method::REQRsvConfDelete, L"REQRsvConfDelete", "t",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) { c.REQRsvConfDelete(a.Text(0)); }},
    {method::REQRemoteCtrl, L"REQRemoteCtrl", "tt",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.REQRemoteCtrl(a.Text(0), a.Text(1));
     }},
    {method::SetConferenceMirrorMode, L"SetConferenceMirrorMode", "sss",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.SetConferenceMirrorMode(a.Short(0), a.Short(1), a.Short(2));
     }},
    {method::SetManagementURL, L"SetManagementURL", "t",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) { c.SetURLInfo(0, a.Text(0), 0, 0, 0); }},
    {method::GetUsePPTSlideShow, L"GetUsePPTSlideShow", "",
     [](CBLWebManagerCtrl &c, const MethodArgs &, MethodResult &) { c.GetUsePPTSlideShow(); }},
    {method::SetConfSetting, L"SetConfSetting", "ll",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         // The number is turned into decimal text, 5 into "5", so this method and
         // SetConfSetting_Sting end in the same call on the control.
         c.SetConfSetting(a.Long(0), std::to_wstring(a.Long(1)));
     }},
    {method::SetConfType, L"SetConfType", "sss",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.SetConfType(a.Short(0), a.Short(1), a.Short(2));
     }},
    {method::SetInviteURLInfo, L"SetInviteURLInfo", "tss",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         // A shorthand for SetURLInfo with the first and third arguments fixed at 1. The page's
         // second and third arguments move to the last two places.
         c.SetURLInfo(1, a.Text(0), 1, a.Short(1), a.Short(2));
     }},
    {method::SetEbook, L"SetEbook", "tlll",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.SetEbook(a.Text(0), a.Long(1), a.Long(2), a.Long(3));
     }},
    {method::SendCall, L"SendCall", "ttt",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.SendCall(a.Text(0), a.Text(1), a.Text(2));
     }},
    {method::SetConfTypeComplete, L"SetConfTypeComplete", "",
     [](CBLWebManagerCtrl &c, const MethodArgs &, MethodResult &) { c.SetConfTypeComplete(); }},
    {method::SetURLInfo, L"SetURLInfo", "stsss",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         // The general form, in which the page chooses all five values. SetManagementURL and
         // SetInviteURLInfo reach the same control method with some of them preset.
         c.SetURLInfo(a.Short(0), a.Text(1), a.Short(2), a.Short(3), a.Short(4));
     }},
    {method::SetConfSetting_Sting, L"SetConfSetting_Sting", "lt",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.SetConfSetting(a.Long(0), a.Text(1));
     }},
    {method::REQConfJoinThroughConfCode, L"REQConfJoinThroughConfCode", "t",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.REQConfJoinThroughConfCode(a.Text(0));
     }},
    {method::REQUserRoomIndex, L"REQUserRoomIndex", "t",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) { c.REQUserRoomIndex(a.Text(0)); }},
    {method::GetData, L"GetData", "t",
     [](CBLWebManagerCtrl &, const MethodArgs &a, MethodResult &r) {
         // Called on the class and not on the instance, so the answer doesn't depend on this
         // control's state. The text goes back to the page as a new BSTR.
         r.Text(CBLWebManagerCtrl::GetData(a.Text(0)));
     }},
    {method::ExecuteFile, L"ExecuteFile", "lt",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) { c.ExecuteFile(a.Long(0), a.Text(1)); }},
    {method::SetSkinFileInfo2, L"SetSkinFileInfo2", "tts",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.SetSkinFileInfo2(a.Text(0), a.Text(1), a.Short(2));
     }},
    {method::REQEbookTxtSet, L"REQEbookTxtSet", "tl",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.REQEbookTxtSet(a.Text(0), a.Long(1));
     }},
    {method::SetLogin2, L"SetLogin2", "ttstttlst",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) { Login(c, a, true); }},
    {method::InstallFile_ForbidDelete, L"InstallFile_ForbidDelete", "s",
     [](CBLWebManagerCtrl &c, const MethodArgs &a, MethodResult &) {
         c.InstallFile_ForbidDelete(a.Short(0));
     }},
    {method::AboutBox, L"AboutBox", "",
     [](CBLWebManagerCtrl &c, const MethodArgs &, MethodResult &) { c.AboutBox(); }},
};

// Returns a pointer into the static table, valid for the life of the module, or null for an
// unknown id, which Invoke reports as a missing member.
const Method *FindMethod(DISPID id) {
    for (const Method &m : kMethods)
        if (m.id == id)
            return &m;
    return nullptr;
}

// Shorts are read through a long and kept to their 16 bits, so a script's 50000 for a port
// arrives as the port it means (integers pass without range checks).
VARTYPE TypeOf(char param) {
    return param == 't' ? VT_BSTR : VT_I4;
}

} // namespace

// Runs the checks from cheap to costly: method, argument count, page, then conversion. The
// control's method is called only when all have passed, so a refused call never reaches it.
STDMETHODIMP CBLWebManagerCtrl::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS *params,
                                       VARIANT *result, EXCEPINFO *, UINT *argError) {
    try {
        // COM reserves this parameter and requires IID_NULL.
        if (iid != IID_NULL)
            return DISP_E_UNKNOWNINTERFACE;
        const Method *m = FindMethod(id);
        // Tests the bit and not the whole value, because script engines often combine
        // DISPATCH_METHOD with DISPATCH_PROPERTYGET when a call's result is used.
        if (!m || !(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        if (!params)
            return E_INVALIDARG;
        // Arguments are matched by position alone, and a named one would upset the reversed
        // indexing below.
        if (params->cNamedArgs != 0)
            return DISP_E_NONAMEDARGS;
        const size_t count = std::strlen(m->params);
        if (params->cArgs != count)
            return DISP_E_BADPARAMCOUNT;
        std::wstring page;
        // Comes before the conversion because converting an object argument can invoke its default
        // property, which would run the page's code. The call also fills in the page for the log
        // line.
        if (!IsTrustedPage(&page)) {
            Log(LOG_ERROR, L"[%s] refused: the page \"%s\" is not one of the service's", m->name,
                page.c_str());
            return E_ACCESSDENIED;
        }
        // Declared before the loop so that each way out, including a type mismatch or an
        // exception, frees the strings converted so far.
        MethodArgs args;
        args.values.resize(count);
        // With three arguments, the first one (i = 0) is read from rgvarg[2] and the last from
        // rgvarg[0].
        for (size_t i = 0; i < count; ++i) {
            ::VariantInit(&args.values[i]);
            // DISPPARAMS hold the arguments last first; references are read through.
            VARIANT *given = &params->rgvarg[count - 1 - i];
            // Converts into our own copy and leaves the caller's variant as it was. A script's
            // "12" is accepted for a number, and a number for a text.
            if (FAILED(::VariantChangeType(&args.values[i], given, 0, TypeOf(m->params[i])))) {
                // The caller expects the index within rgvarg, while the log counts from 1 in
                // reading order: a bad first argument of three is reported as 2 and logged as 1.
                if (argError)
                    *argError = static_cast<UINT>(count - 1 - i);
                Log(LOG_ERROR, L"[%s] argument %u has the wrong type", m->name, static_cast<unsigned>(i + 1));
                return DISP_E_TYPEMISMATCH;
            }
        }
        // Events the method fires may make the container release the control.
        classlib::ComPtr<IDispatch> keep(static_cast<IDispatch *>(this));
        MethodResult answer;
        m->call(*this, args, answer);
        // The caller passes null when it ignores the return value, and the answer is then dropped.
        if (result) {
            ::VariantInit(result);
            // The type is set before the value, and for VT_EMPTY no branch below applies. A true
            // flag must become VARIANT_TRUE, which is -1 and not 1.
            result->vt = answer.type;
            if (answer.type == VT_I2)
                result->iVal = answer.number;
            else if (answer.type == VT_BOOL)
                result->boolVal = answer.flag ? VARIANT_TRUE : VARIANT_FALSE;
            else if (answer.type == VT_BSTR) {
                // A new string owned by the caller.
                result->bstrVal =
                    ::SysAllocStringLen(answer.text.data(), static_cast<UINT>(answer.text.size()));
                // An empty text still yields a valid zero length BSTR, so null here means that
                // memory ran out. The type is reset so that the caller doesn't see a string
                // variant without a string.
                if (!result->bstrVal) {
                    result->vt = VT_EMPTY;
                    return E_OUTOFMEMORY;
                }
            }
        }
        // Reports that the call was delivered. Whether the method itself succeeded is told only by
        // its answer, such as the flag of StartInstall.
        return S_OK;
    } catch (const std::bad_alloc &) {
        // A C++ exception must not cross the COM boundary, so running out of memory during
        // conversion or inside the method becomes an HRESULT.
        return E_OUTOFMEMORY;
    }
}

} // namespace webctl
