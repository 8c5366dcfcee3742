/*
 * Works out the rectangles of the video panes from plain numbers; it touches no window and keeps
 * nothing between calls. Layout is the entry: a view mode other than 0 that is not floating goes
 * to BoardStrip, while the rest get a content area from ContentSize and then one of four grid
 * routines chosen by room type. The result lists the panes, the pane from which to hide and the
 * own pane, or a reason why it stopped. ReadFloatingPlace stands apart and turns a saved text into
 * a window place that fits the screens.
 */
#include "GridLayout.h"

#include <algorithm>

namespace gridlayout {
namespace {

constexpr int kMaxPanes = 49;
constexpr int kTitleHeight = 27;

struct Shape {
    int a = 4, b = 3;
};

Shape ShapeOf(bool wide) {
    return wide ? Shape{16, 9} : Shape{4, 3};
}

// The pointer leads into the caller's input, so it is good for as long as that input is.
const Record *Find(const Input &in, uint16_t type) {
    const auto found = in.records.find(type);
    return found == in.records.end() ? nullptr : &found->second;
}

// A centring margin of 0 is drawn one pixel to the left, so the panes' shared borders line up.
int XMargin(int value) {
    return value == 0 ? -1 : value;
}

int NonNegative(int value) {
    return value < 0 ? 0 : value;
}

// Panes already added stay in the result: type 23 can stop at pane 1 with pane 0 listed. Callers
// have to test stopped first.
void Stop(Result &out, std::string why) {
    out.stopped = true;
    out.why = std::move(why);
}

int PaneTotal(const Input &in) {
    return std::clamp(in.videoCount, 0, kMaxPanes);
}

void LayoutType21(const Input &in, const Record &rec, int cx, int cy, Result &out) {
    const int c = rec.columns, r = rec.rows, B = rec.big, t = TitlePad(in), header = in.headerHeight;
    // Neighbouring panes share a one-pixel border: cells are cw apart but cw + 1 wide, so a row
    // covers c * cw + 1 pixels. A width of 801 with 4 columns gives cells 200 apart and 201 wide.
    const int cw = (cx - 1) / c;
    int ch = (cy - 1) / r;
    const int gw = (cw + 1) * c;
    // Rows count from 0 here, as pane 0 raises this to 0; the other grids with a row counter count
    // from 1.
    int row = -1, start = 0;
    bool bigDone = false;
    for (int i = 0; i < PaneTotal(in); ++i) {
        if ((i + start) % c == 0)
            row += 1;
        // The first B panes are four cells high, so the first small pane jumps over the four rows
        // they cover.
        if (B >= 1 && i >= B && !bigDone) {
            row += 4;
            bigDone = true;
        }
        const int f = i < B ? 4 : 1;
        // Three rules that can meet on one pane: each overrides the one before.
        if (B > 0) {
            // start is added to i to get the column. With 8 columns and B = 2, pane 1 gets 3 and
            // lands in column 4, beside the first big pane; pane 2 gets 6, and 8 % 8 puts it in
            // column 0. The row test above runs before this and still sees the previous pane's
            // start.
            if (i <= B)
                start = i;
            if (i == 1)
                start = 3;
            if (i == B)
                start = 3 * B;
        }
        int y0 = row * ch;
        if (c > r) {
            ch = header * r + cw * 9 / 16;
            y0 = cy / 2 - ch / 2;
        }
        const int xm = XMargin((in.viewWidth - gw) / 2);
        // Counts five rows of height ch: four under the big panes and one row of small ones.
        int ym = (in.viewHeight - (5 * ch + 5) - t) / 2;
        if (i < 2)
            ym -= header;
        // Clamped after the header has been taken off, so the first two panes move up only as far
        // as there is a margin to use.
        ym = NonNegative(ym);
        out.panes.push_back({i, {((i + start) % c) * cw + xm, ym + y0 + t, f * cw + 1, f * ch + header + 1}});
    }
}

// Lays two grids side by side: pane 0 follows the record of type 22 in the left half, the others
// follow the record of type 4 in the right half. ContentSize has already halved the width for this
// type, so cx belongs to one half.
void LayoutType23(const Input &in, int cx, int cy, Result &out) {
    const int t = TitlePad(in), header = in.headerHeight;
    const int half = in.viewWidth / 2;
    int row = 0, start = 0;
    bool bigDone = false;
    for (int i = 0; i < PaneTotal(in); ++i) {
        const uint16_t T = i == 0 ? 22 : 4;
        const Record *rec = Find(in, T);
        if (!rec) {
            Stop(out, "room type 23 needs the layout record of room type " + std::to_string(T));
            return;
        }
        const int c = rec->columns, r = rec->rows, B = rec->big, R = rec->bigRemain;
        if (c < 1 || r < 1) {
            Stop(out, "the layout record of room type " + std::to_string(T) + " has no columns or rows");
            return;
        }
        int w = cx;
        if (i > 0 && in.presentation && in.workAreaWidth / 2 > w && !in.boardToolDocked)
            w = in.workAreaWidth / 2;
        // One pixel less than the width, so the right grid begins on the left grid's last column
        // and shares its border.
        const int xoff = i > 0 ? w - 1 : 0;
        if (i == 1)
            row = 0;
        const int cw = (w - 1) / c;
        int ch = (cy - 1) / r;
        // The pane's number within its own grid; the right grid starts again at 0, which is why
        // row is also reset at pane 1.
        const int j = i == 0 ? i : i - 1;
        const Shape s = ShapeOf(j < 2 && IsWideType(T));
        if ((start + j) % c == 0)
            row += 1;
        if (B >= 1 && j >= B && R == 0 && !bigDone) {
            row += 2;
            bigDone = true;
        }
        const int f = j < B ? 2 : 1;
        if (B > 0) {
            if (j <= B)
                start = j;
            if (j == R + B)
                start = 3 * B;
        }
        int y0 = (row - 1) * ch;
        if (c > r) {
            ch = s.b * cw / s.a + header * r;
            y0 = cy / 2 - ch / 2;
        }
        // T is 22 or 4 here, so this pins pane 0 to the top and leaves the others in their rows.
        if (T == 10 || T == 11 || T == 24 || IsWideType(T))
            y0 = 0;
        const int xm = XMargin((half - (cw + 1) * c) / 2);
        const int ym = NonNegative((in.viewHeight - (ch + 1) * r - t) / 2);
        out.panes.push_back({i, {((j + start) % c) * cw + xm + xoff, ym + y0 + t, f * cw + 1, f * ch + 1}});
    }
}

// One pane centred above two. With a view and content width of 801 and 2 columns, cw is 400: pane
// 0 starts at x = 200, the lower two at -1 and 399.
void LayoutType11(const Input &in, const Record &rec, int cx, int cy, Result &out) {
    const int c = rec.columns, r = rec.rows, t = TitlePad(in);
    const int cw = (cx - 1) / c, ch = (cy - 1) / r;
    const int gx = XMargin((in.viewWidth - c * (cw + 1)) / 2);
    const int gy = NonNegative((in.viewHeight - t - r * (ch + 1)) / 2);
    const int n = std::min(PaneTotal(in), 3);
    for (int i = 0; i < n; ++i) {
        Rect rect{0, gy + t, cw + 1, ch + 1};
        if (i == 0) {
            rect.x = XMargin(in.viewWidth / 2 - cw / 2);
        } else {
            rect.x = gx + (i == 2 ? cw : 0);
            rect.y += ch;
        }
        out.panes.push_back({i, rect});
    }
}

bool SideCropped(const Input &in, int pane) {
    const bool type = (in.roomType == 31 && pane >= 1) || (in.roomType == 30 && pane >= 2);
    return type && (in.viewMode == 0 || in.floating);
}

void LayoutGeneral(const Input &in, const Record &rec, int cx, int cy, Result &out) {
    const uint16_t type = in.roomType;
    const int c = rec.columns, r = rec.rows, B = rec.big, R = rec.bigRemain;
    const int t = TitlePad(in), header = in.headerHeight;
    int cw = (cx - 1) / c, ch = (cy - 1) / r;
    int row = 0, start = 0;
    bool bigDone = false;
    const bool pip = type == 50;
    // Decides which pane is the inset of type 50: pane 1 as a rule, but pane 0 when there are just
    // two participants and the own channel is 0.
    const bool swap = !(in.participants == 2 && in.ownChannel == 0);
    Rect large; // left, top, right, bottom
    for (int i = 0; i < PaneTotal(in); ++i) {
        const Shape s = ShapeOf(i < 2 && IsWideType(type));
        if ((start + i) % c == 0)
            row += 1;
        // Without small panes beside the big ones, the next pane skips the two rows they cover:
        // with 4 columns and B = 2, pane 2 goes to row 3.
        if (B >= 1 && i >= B && R == 0 && !bigDone) {
            row += 2;
            bigDone = true;
        }
        // These types set their rows by hand where counting columns would go wrong. In type 30
        // panes 2 to 4 share row 2 in thirds of the width, though a count by two columns would
        // open a new row at pane 4.
        if (type == 31) {
            if (i == 2)
                row = 2;
            if (i == 3)
                row = 3;
        } else if (type == 30) {
            if (i == 4)
                row = 2;
            if (i >= 2)
                cw = (cx - 1) / 3;
        }
        int wf = 1, hf = 1;
        if (i < B) {
            wf = type == 31 ? 3 : 2;
            hf = 2;
        }
        if (B > 0) {
            // With 4 columns, B = 1 and R = 2, panes 1 and 2 land in columns 2 and 3 beside the
            // big pane. Pane 3 then gets start 3, and 6 % 4 puts it in column 2 of row 2, past the
            // two columns the big pane still covers. A big pane in type 31 is three columns wide,
            // hence the 5.
            if (i <= B)
                start = i;
            if (type == 31 && i == 1)
                start = 2;
            if (i == R + B)
                start = type == 31 ? 5 * B : 3 * B;
        }
        int y0 = (row - 1) * ch;
        // A grid with more columns than rows takes its cell height from the shape, plus header
        // room, and is centred vertically instead of using the row.
        if (c > r && type != 31) {
            ch = s.b * cw / s.a + header * r;
            y0 = cy / 2 - ch / 2;
        }
        if (pip) {
            y0 = 0;
            if (i == 1 && swap) {
                // large was filled in at pane 0, so the inset can be placed against it; topPane
                // marks the pane that overlaps the other.
                out.panes.push_back({1, PipInset(in, large)});
                out.topPane = 1;
                continue;
            }
        } else if (type == 10 || type == 24 || type == 11 || IsWideType(type)) {
            y0 = 0;
        }
        const int columns = type == 30 && i >= 2 ? 3 : c;
        const int xm = XMargin((in.viewWidth - (cw + 1) * columns) / 2);
        const int ym = NonNegative((in.viewHeight - (ch + 1) * r - t) / 2);
        if (pip && i == 0) {
            large.x = (start % c) * cw + xm;
            large.y = ym + y0 + t;
            // From here cx and cy hold the right and bottom edges, not a size; PipInset relies on
            // this.
            large.cx = large.x + wf * cw + 1;
            large.cy = large.y + wf * ch + 1;
            out.pipLarge = large;
        }
        // Pane 0 gets a second entry, now as the inset, and pane 1 goes on to take a regular grid
        // place below.
        if (pip && i == 1 && !swap) {
            out.panes.push_back({0, PipInset(in, large)});
            out.topPane = 0;
        }
        int shift = 0, widen = 0, narrow = 0;
        if (SideCropped(in, i)) {
            if (type == 31)
                shift = i == 1 || i == 2 ? 3 : i - 3;
            else if (type == 30)
                shift = i == 3 ? 1 : i == 4 ? 2 : 0;
        }
        // The extra pixels work together with shift. With cw = 200, 4 columns and no margin, pane
        // 0 is 604 wide and ends on pixel 603, where pane 1 starts with a width of 199; pane 6
        // starts at 603 as well, so the right column lines up.
        if (type == 31) {
            widen = i == 0 ? 3 : 0;
            narrow = i == 1 || i == 2 || i == 6 ? 2 : 0;
        }
        out.panes.push_back({i,
                             {((i + start) % columns) * cw + shift + xm, ym + y0 + t,
                              wf * cw - narrow + widen + 1, hf * ch + 1}});
    }
}

// Factor of the board column's height in full-width pane heights.
float ColumnFactor(int n) {
    // Has to agree with ColumnHeight for 3 to 10 panes: 5 panes are one full-width pane and two
    // rows of half height, so 1 + 2 * 0.5 = 2.
    switch (n) {
    case 3:
    case 6:
        return 1.5f;
    case 4:
        return 1.0f;
    case 5:
    case 8:
        return 2.0f;
    case 7:
    case 10:
        return 2.5f;
    case 9:
        return 3.0f;
    default:
        return static_cast<float>(n);
    }
}

// The column's height for a full-width pane height p.
int ColumnHeight(int n, float p) {
    if (n < 3 || n > 10)
        return static_cast<int>(p) * n;
    const float halves = 0.5f * static_cast<float>(n / 2);
    if (n % 2)
        return static_cast<int>(p + p * halves);
    return static_cast<int>(p * halves);
}

// Stacks the panes in one column: one or two at full width, an odd count as a full-width pane
// above pairs, an even count from 4 on as pairs.
Result BoardStrip(const Input &in) {
    Result out;
    out.boardStrip = true;
    const int W = in.viewWidth, H = in.viewHeight, header = in.headerHeight;
    const int n = in.presenterOnly ? 2 : std::clamp(in.visibleCount, 0, kMaxPanes);
    const Shape shape = ShapeOf(IsWideType(in.roomType));
    const float a = static_cast<float>(shape.a), b = static_cast<float>(shape.b);
    const float F = ColumnFactor(n);
    float pw = 0, ph = 0;
    bool taken = false;
    // Each step tries a size led by the width, then one led by the height, both k pixels smaller.
    // For 3 panes of 4:3 in 320x300 with a header of 20, the width gives 240 and a column of 360,
    // too high; the height starts at 300 / 1.5 = 200 and fits at k = 13 with 187. If nothing fits
    // in 100 steps, the last candidate stands.
    for (int k = 0; k < 100 && !taken; ++k) {
        pw = static_cast<float>(W - k);
        ph = pw * b / a;
        if (ColumnHeight(n, ph) + header <= H) {
            taken = true;
            break;
        }
        // A factor of 0 (no panes) leaves the height candidate at the whole height.
        ph = (F > 0 ? static_cast<float>(H) / F : static_cast<float>(H)) - static_cast<float>(k);
        pw = ph * a / b;
        if (pw <= static_cast<float>(W) && ph <= static_cast<float>(H) && ColumnHeight(n, ph) + header <= H)
            taken = true;
    }
    const int S = ColumnHeight(n, ph);
    const int x0 = static_cast<int>(static_cast<float>(W) - pw) / 2;
    // The extra pixel makes the halves overlap at their borders: for pw = 320 the left pane is 162
    // wide and the right one starts 160 further on.
    const float hw = 0.5f * pw + 1.0f, hh = 0.5f * ph;
    const int centre = H - header > S ? (H - header - S) / 2 : 0;
    const int lastRowPanes = n == 2 ? 1 : 2;
    const bool trimLast = in.openSidePanes == 1 && !in.poppedOut;
    int expectedTop = header + 1;
    for (int i = 0; i < n; ++i) {
        int x = x0, y = 0;
        float width = pw, height = ph;
        bool endsRow = true;
        if (n <= 2) {
            y = static_cast<int>(static_cast<float>(i) * ph);
        } else if (n % 2) {
            if (i == 0) {
                endsRow = false;
            } else if (i % 2) {
                // The integer division pairs the panes: 1 and 2 both start at ph, 3 and 4 both at
                // ph + hh.
                y = static_cast<int>(ph + static_cast<float>(i / 2) * hh);
                width = hw;
                height = hh;
                endsRow = false;
            } else {
                x = x0 + static_cast<int>(hw) - 1;
                y = static_cast<int>(ph + static_cast<float>(i / 2 - 1) * hh);
                width = hw;
                height = hh;
            }
        } else {
            y = static_cast<int>(static_cast<float>(i / 2) * hh);
            width = hw;
            height = hh;
            if (i % 2)
                x = x0 + static_cast<int>(hw) - 1;
            else
                endsRow = false;
        }
        y += centre;
        int cy = static_cast<int>(height) + 1;
        // Closes a gap left by rounding between rows: the pane moves up one pixel and grows by
        // one, so its lower edge stays. expectedTop changes only after a pane that ends a row, so
        // both halves of a row are tested against the same value.
        if (y == expectedTop) {
            y -= 1;
            cy += 1;
        }
        if (endsRow)
            expectedTop = static_cast<int>(static_cast<float>(y) + height + 1.0f);
        if (trimLast && i >= n - lastRowPanes)
            cy -= 1;
        const int cx = static_cast<int>(width) + (IsWideType(in.roomType) ? 3 : 1);
        out.panes.push_back({i, {x, header + y, cx, cy}});
    }
    out.hideFrom = n;
    // With the presenter view the column has two panes, so an own channel other than 0 is shown as
    // pane 1.
    const int own = in.presenterOnly && in.ownChannel != 0 ? 1 : in.ownChannel;
    out.ownPane = own >= 0 && own < n ? own : -1;
    return out;
}

} // namespace

Rect PipInset(const Input &in, const Rect &large) {
    const int L = large.cx - large.x; // pipLarge keeps right and bottom in cx and cy
    // Multiplied before dividing to keep the precision: a large pane 804 wide gives 159 + 2 = 161,
    // and a height of 3 * 161 / 4 = 120.
    const int iw = (L * 159) / 804 + 2;
    const int ih = 3 * iw / 4;
    const int f = in.floating ? kTitleHeight : 0;
    Rect r;
    r.x = static_cast<int>(static_cast<double>(large.cx) - iw - 25.0);
    // The title height taken off for a floating window is added back by TitlePad unless it is a
    // presentation; then the inset stays 27 pixels higher.
    r.y = static_cast<int>(static_cast<double>(large.cy) - ih - 25.0 - f) + TitlePad(in);
    r.cx = iw;
    r.cy = ih;
    return r;
}

int TitlePad(const Input &in) {
    return in.floating && !in.presentation ? kTitleHeight : 0;
}

bool IsWideType(uint16_t type) {
    return type >= 20 && type <= 23;
}

// Gives the area the grid is cut from. On false, w and h are left as they were.
bool ContentSize(const Input &in, int &w, int &h) {
    const Record *rec = Find(in, in.roomType);
    if (!rec)
        return false;
    const uint16_t type = in.roomType;
    const int W = type == 23 ? in.viewWidth / 2 : in.viewWidth;
    const int H = in.viewHeight - TitlePad(in);
    const bool widePresentation = type == 21 && in.presentation && W > 2 * in.viewHeight;
    if (rec->columns == rec->rows || type == 30 || type == 31) {
        const Shape s = ShapeOf(IsWideType(type));
        bool found = false;
        // k and d together shrink the area one pixel at a time, from 0 to 999. At each step the
        // width leads first, then the height: for 4:3 in 800x500 the width needs a height of 600,
        // so the height leads and gives 666x500 at once.
        for (int k = 0; k < 1000 && !found; k += 5) {
            for (int d = 0; d <= 4 && !found; ++d) {
                w = W - k - d;
                h = s.b * w / s.a;
                // Type 21 outside a wide presentation accepts the full width whatever height
                // follows from it.
                found = type == 21 && !widePresentation ? w <= W : w <= W && h <= H;
                if (found)
                    break;
                // The last height candidate stands when nothing fits.
                h = H - k - d;
                w = s.a * h / s.b;
                found = w <= W && h <= H;
            }
        }
    } else {
        w = W;
        h = in.viewHeight;
    }
    if (widePresentation) {
        // A wide presentation gets an area larger than the view: about a third of the window's
        // width and half its height are added.
        w += static_cast<int>(0.67 * in.windowWidth) / 2;
        h += static_cast<int>(0.5 * in.windowHeight);
    }
    return true;
}

Result Layout(const Input &in) {
    if (in.viewMode != 0 && !in.floating)
        return BoardStrip(in);
    Result out;
    int w = 0, h = 0;
    if (!ContentSize(in, w, h)) {
        Stop(out, "no layout record for room type " + std::to_string(in.roomType));
        return out;
    }
    // ContentSize returned true, so the record exists and Find cannot give null here.
    const Record &rec = *Find(in, in.roomType);
    // Tested before the grid routines run, since they divide by both numbers.
    if (rec.columns < 1 || rec.rows < 1) {
        Stop(out,
             "the layout record of room type " + std::to_string(in.roomType) + " has no columns or rows");
        return out;
    }
    switch (in.roomType) {
    case 21:
        LayoutType21(in, rec, w, h, out);
        break;
    case 23:
        LayoutType23(in, w, h, out);
        break;
    case 11:
        LayoutType11(in, rec, w, h, out);
        break;
    default:
        LayoutGeneral(in, rec, w, h, out);
        break;
    }
    if (out.stopped)
        return out;
    out.hideFrom = PaneTotal(in);
    out.ownPane = in.ownChannel >= 0 && in.ownChannel < out.hideFrom ? in.ownChannel : -1;
    return out;
}

namespace {

// Six comma-separated whole numbers, nothing else; false for anything less.
bool SixNumbers(const std::wstring &value, int (&fields)[6]) {
    size_t at = 0;
    for (int n = 0; n < 6; ++n) {
        // The last field runs to the end of the text, so a seventh number brings a comma into it
        // and fails the digit test.
        const size_t end = n < 5 ? value.find(L',', at) : value.size();
        if (end == std::wstring::npos)
            return false;
        const std::wstring_view field(value.data() + at, end - at);
        // Ten characters at most keep the sum well within a long long.
        if (field.empty() || field.size() > 10)
            return false;
        long long number = 0;
        size_t i = field[0] == L'-' ? 1 : 0;
        if (i == field.size())
            return false;
        for (; i < field.size(); ++i) {
            if (field[i] < L'0' || field[i] > L'9')
                return false;
            number = number * 10 + (field[i] - L'0');
        }
        fields[n] = static_cast<int>(field[0] == L'-' ? -number : number);
        at = end + 1;
    }
    return true;
}

} // namespace

FloatingPlace ReadFloatingPlace(const std::wstring &value, const Screens &screens, bool playerMode,
                                bool boardToolDocked) {
    constexpr int kWidth = 924, kHeight = 638;
    FloatingPlace place;
    int f[6] = {};
    const bool parsed = SixNumbers(value, f);
    if (parsed) {
        // Taken over even if the rectangle is refused below; player mode keeps the window from
        // floating.
        place.floating = f[0] != 0 && !playerMode;
        place.state = f[1];
    }
    // cx and cy hold the right and bottom edges in this function. If parsing failed, these numbers
    // are not used, because keep is false.
    Rect r{f[2], f[3], f[2] + f[4], f[3] + f[5]};
    // The whole rectangle must lie on the virtual screen. A left or top of exactly 0 counts as no
    // saved place, so "1,0,0,50,924,638" leads to the default.
    const bool keep = parsed && r.x != 0 && r.x >= screens.virtualLeft &&
                      r.cx <= screens.virtualLeft + screens.virtualWidth && f[4] > 0 && r.y != 0 &&
                      r.y >= screens.virtualTop && r.cy <= screens.virtualTop + screens.virtualHeight &&
                      f[5] > 0;
    if (!keep) {
        place.usedDefault = true;
        // On a work area of 1920x1040 this gives left 548 and top 251, so the window reaches to
        // 1472 and 889; a docked board tool moves left to 755.
        int left = screens.workWidth / 2 - 412 + (boardToolDocked ? 207 : 0);
        int top = screens.workHeight / 2 - 269;
        if (left < 0 || screens.workWidth == kWidth)
            left = 0;
        if (top < 0 || screens.workHeight == kHeight)
            top = 0;
        r = {left, top, left + kWidth, top + kHeight};
    }
    // Applies to saved and default places alike: on a work area 800 wide the default of 924 does
    // not fit, and the window takes the whole work area.
    if (r.cx - r.x > screens.workWidth || r.cy - r.y > screens.workHeight)
        r = {0, 0, screens.workWidth, screens.workHeight};
    place.rect = r;
    return place;
}

} // namespace gridlayout
