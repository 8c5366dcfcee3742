/*
 * Runs a subclassed list view in which a heap-allocated RowData, held in the item's lParam,
 * supplies the texts for sorting. AddItemTexts hands the record to the list view; from then on
 * WindowProc frees it when a delete message succeeds, or FreeAllRows does when the window or the
 * object goes away. A header click arrives reflected in OnChildNotify and goes through SortColumn
 * to the list view's own sort, which calls CompareRows back. columnCount must be set before rows
 * are added, because it fixes how many texts a record holds.
 */
#include "SortListCtrl.h"

#include "ClientLog.h"
#include "ConfClientApp.h"

#include "classlib/Format.h"
#include "classlib/Unique.h"

#include <cwctype>
#include <memory>

namespace {

// Bounds of the saved width record we accept: a count and at most a few hundred widths.
constexpr DWORD kMaxWidthRecord = 4 + 4 * 256;

// Gives an empty text instead of letting substr throw when pos lies past the end, which happens
// when a date is compared with a shorter text.
std::wstring Field(const std::wstring &text, size_t pos, size_t length) {
    return pos < text.size() ? text.substr(pos, length) : std::wstring();
}

int Sign(long long value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Checks the shape, not the calendar: 99/99/2020 passes. The length test comes first so that the
// fixed indexes below stay inside the text.
bool IsDayMonthYear(const std::wstring &text) {
    if (text.size() != 10 || text[2] != L'/' || text[5] != L'/')
        return false;
    for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        if (!iswdigit(text[i]))
            return false;
    return true;
}

} // namespace

CSortListCtrl::~CSortListCtrl() {
    if (m_hWnd)
        FreeAllRows();
}

void CSortListCtrl::PreSubclassWindow() {
    header.SubclassWindow(reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0)));
    cellTips.Create(m_hWnd);
}

CSortListCtrl::RowData *CSortListCtrl::RowOf(int row) const {
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!::SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return nullptr;
    return reinterpret_cast<RowData *>(item.lParam);
}

int CSortListCtrl::AddItemTexts(int image, std::vector<const wchar_t *> texts) {
    auto data = std::make_unique<RowData>();
    // At least one text is kept, since texts[0] is read below even with columnCount 0. With
    // columnCount 3 and two texts given, the third stays empty; surplus texts are dropped.
    const size_t columns = columnCount > 0 ? static_cast<size_t>(columnCount) : 1;
    data->texts.resize(columns);
    for (size_t i = 0; i < columns && i < texts.size(); ++i)
        data->texts[i] = texts[i] ? texts[i] : L"";

    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
    item.iImage = image;
    item.pszText = const_cast<wchar_t *>(data->texts[0].c_str());
    // data keeps ownership until the insert succeeds, so the early return on failure frees the
    // record.
    item.lParam = reinterpret_cast<LPARAM>(data.get());
    const int row =
        static_cast<int>(::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (row < 0)
        return -1;
    RowData *kept = data.release(); // the row owns it now
    for (size_t i = 1; i < columns; ++i) {
        LVITEMW sub = {};
        sub.iSubItem = static_cast<int>(i);
        sub.pszText = const_cast<wchar_t *>(kept->texts[i].c_str());
        ::SendMessageW(m_hWnd, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&sub));
    }
    return row;
}

BOOL CSortListCtrl::DeleteItem(int row) {
    return static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_DELETEITEM, row, 0));
}

BOOL CSortListCtrl::DeleteAllItems() {
    return static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0));
}

// Collects the pointers first, because they cannot be read once the items are gone. DefWindowProc
// is used instead of SendMessage so that the LVM_DELETEALLITEMS case of WindowProc does not run
// and delete the same records as well.
void CSortListCtrl::FreeAllRows() {
    std::vector<RowData *> rows;
    const int count = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        rows.push_back(RowOf(i));
    if (DefWindowProc(LVM_DELETEALLITEMS, 0, 0))
        for (RowData *row : rows)
            delete row;
}

BOOL CSortListCtrl::SetCellToolTip(int row, int column, const wchar_t *text) {
    cellTips.Set(row, column, text ? text : L"");
    return TRUE;
}

void CSortListCtrl::ClearCellToolTips() {
    cellTips.Clear();
}

// An empty a passes the digit test and counts as 0. The rule picked from a is applied to b
// whatever it holds: 12 against abc compares 12 with 0 and gives 1.
int CSortListCtrl::CompareTexts(const std::wstring &a, const std::wstring &b) {
    bool digitsOnly = true;
    for (wchar_t c : a)
        if (!iswdigit(c)) {
            digitsOnly = false;
            break;
        }
    // Widened before subtracting, as b may be negative: 2147483647 minus -5 does not fit an int.
    if (digitsOnly)
        return Sign(static_cast<long long>(_wtoi(a.c_str())) - _wtoi(b.c_str()));
    if (IsDayMonthYear(a)) {
        // Pairs of start position and length, most significant part first: 05/03/2021 against
        // 20/01/2021 ties on the year, then 3 against 1 gives 1 without looking at the day.
        const int order[][2] = {{6, 4}, {3, 2}, {0, 2}}; // year, month, day
        for (const auto &part : order) {
            const int x = _wtoi(Field(a, part[0], part[1]).c_str());
            const int y = _wtoi(Field(b, part[0], part[1]).c_str());
            if (x != y)
                return x < y ? -1 : 1;
        }
        return 0;
    }
    return Sign(::lstrcmpW(a.c_str(), b.c_str()));
}

int CALLBACK CSortListCtrl::CompareRows(LPARAM first, LPARAM second, LPARAM selfParam) {
    const auto *self = reinterpret_cast<const CSortListCtrl *>(selfParam);
    const auto *rowA = reinterpret_cast<const RowData *>(first);
    const auto *rowB = reinterpret_cast<const RowData *>(second);
    static const std::wstring empty;
    // A sortColumn of -1 becomes a huge index here, fails the size tests below and makes the rows
    // compare equal as empty texts.
    const size_t column = static_cast<size_t>(self->sortColumn);
    const std::wstring &a = rowA && column < rowA->texts.size() ? rowA->texts[column] : empty;
    const std::wstring &b = rowB && column < rowB->texts.size() ? rowB->texts[column] : empty;
    // Descending order swaps the arguments, so there the second row's text picks the compare rule.
    return self->sortAscending ? CompareTexts(a, b) : CompareTexts(b, a);
}

// The fields are set before the sort message, because CompareRows reads them through the this
// pointer while that message is being handled.
void CSortListCtrl::SortColumn(int column, BOOL ascending) {
    sortColumn = column;
    sortAscending = ascending;
    header.SetSortArrow(column, ascending);
    ::SendMessageW(m_hWnd, LVM_SORTITEMS, reinterpret_cast<WPARAM>(this),
                   reinterpret_cast<LPARAM>(&CSortListCtrl::CompareRows));
}

int CSortListCtrl::HitTestEx(POINT point, int *column) const {
    if (column)
        *column = 0;
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    if ((style & LVS_TYPEMASK) != LVS_REPORT) {
        LVHITTESTINFO hit = {};
        hit.pt = point;
        return static_cast<int>(::SendMessageW(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    }
    const int count = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
    const int top = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETTOPINDEX, 0, 0));
    // LVM_GETCOUNTPERPAGE counts fully visible rows, so the loop goes one further to reach a
    // partly visible last row: top 10 and 5 per page test rows 10 to 15, as long as the list has
    // them.
    int bottom = top + static_cast<int>(::SendMessageW(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0));
    if (bottom > count)
        bottom = count;
    const int columns = header.m_hWnd ? header.GetItemCount() : 0;
    for (int row = top; row <= bottom && row < count; ++row) {
        RECT rc = {};
        rc.left = LVIR_BOUNDS;
        if (!::SendMessageW(m_hWnd, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rc)))
            continue;
        if (!::PtInRect(&rc, point))
            continue;
        // Starts at the row's own left edge, which turns negative when scrolled sideways. With
        // left -50 and widths 100 and 80, x = 60 misses -50..49 and falls in 50..129, column 1.
        int left = rc.left;
        for (int col = 0; col < columns; ++col) {
            const int width = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETCOLUMNWIDTH, col, 0));
            if (point.x >= left && point.x < left + width) {
                if (column)
                    *column = col;
                return row;
            }
            left += width;
        }
    }
    return -1;
}

int CSortListCtrl::OnToolHitTest(POINT point) const {
    return CCellToolTips::HitTool(m_hWnd, point, toolTipHitMask);
}

LRESULT CSortListCtrl::OnToolNeedText(NMHDR *nm) {
    return cellTips.AnswerNeedText(nm, toolTipHitMask);
}

void CSortListCtrl::LoadColumnState() {
    CConfClientApp *app = GetConfClientApp();
    if (!app)
        return;
    LoadColumnState(HKEY_CURRENT_USER, app->registryKey);
}

void CSortListCtrl::LoadColumnState(HKEY root, const std::wstring &profileKey) {
    std::wstring section = profileKey;
    if (!section.empty() && section.back() != L'\\')
        section += L'\\';
    section += L"ListCtrls";
    classlib::UniqueRegKey key;
    if (::RegOpenKeyExW(root, section.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
        return;
    const std::wstring entry = classlib::Format(L"%d", ::GetDlgCtrlID(m_hWnd));
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key.Get(), entry.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return;
    if (type != REG_BINARY || size > kMaxWidthRecord) {
        AddLog(LOG_ERROR, L"[CSortListCtrl] saved column widths %s: type %d, %d bytes; ignored",
               entry.c_str(), static_cast<int>(type), static_cast<int>(size));
        return;
    }
    std::vector<uint8_t> bytes(size);
    if (::RegQueryValueExW(key.Get(), entry.c_str(), nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS)
        return;
    bytes.resize(size);
    header.LoadWidths(bytes.data(), bytes.size());
    header.Invalidate();
}

bool CSortListCtrl::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT &result) {
    if (message != WM_NOTIFY)
        return false;
    const auto *nm = reinterpret_cast<const NMHDR *>(lParam);
    if (nm->code != LVN_COLUMNCLICK)
        return false;
    const int column = reinterpret_cast<const NMLISTVIEW *>(lParam)->iSubItem;
    SortColumn(column, column == sortColumn ? !sortAscending : TRUE);
    result = 0;
    return true;
}

LRESULT CSortListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
        cellTips.Track(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))},
                       toolTipHitMask);
        break;
    case WM_NOTIFY: {
        auto *nm = reinterpret_cast<NMHDR *>(lParam);
        // Without the null test, a notice with no sender would match a tooltip window that does
        // not exist.
        if (nm->hwndFrom && nm->hwndFrom == cellTips.Window() &&
            (nm->code == TTN_NEEDTEXTW || nm->code == TTN_NEEDTEXTA))
            return OnToolNeedText(nm);
        break;
    }
    case WM_DRAWITEM: {
        LRESULT result = 0;
        if (classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
            return result;
        break;
    }
    case LVM_DELETEITEM: {
        // Read before the deletion, after which this index may name the next row.
        RowData *row = RowOf(static_cast<int>(wParam));
        const LRESULT result = Default();
        if (result)
            delete row;
        return result;
    }
    case LVM_DELETEALLITEMS: {
        std::vector<RowData *> rows;
        const int count = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
            rows.push_back(RowOf(i));
        const LRESULT result = Default();
        if (result) {
            for (RowData *row : rows)
                delete row;
            ClearCellToolTips();
        }
        return result;
    }
    // The rows are freed before Default runs, while the items and their pointers can still be
    // read.
    case WM_DESTROY:
        FreeAllRows();
        cellTips.Destroy();
        break;
    default:
        break;
    }
    return Default();
}
