// Tooltip texts per cell of a report-style list view: the texts are kept under the cell key "%d"
// of row x 100 + column (so a row has at most 100 columns), the tool under the pointer is the
// whole client area with the cell's key as its id, and a tooltip's text request is answered from
// the table for the cell under the message's point, cut to the request's 80-unit buffer. Owned by
// the list control object that uses it; user-interface thread.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <map>
#include <string>

class CCellToolTips {
public:
    CCellToolTips() = default;
    ~CCellToolTips();
    CCellToolTips(const CCellToolTips &) = delete;
    CCellToolTips &operator=(const CCellToolTips &) = delete;

    // Creates the tooltip window of the list; Destroy removes it (also done by the destructor).
    void Create(HWND listWindow);
    void Destroy();
    HWND Window() const { return toolTip; }

    void Set(int row, int column, const std::wstring &text);
    void Clear();
    size_t Count() const { return texts.size(); }
    // The text stored for the cell, null when none.
    const std::wstring *Find(int row, int column) const;

    // The tool under a client point of the list (row x 100 + column), -1 when the hit flags have
    // no bit of the mask.
    static int HitTool(HWND list, POINT point, UINT hitMask);
    // On a mouse move over the list: the tool under the point becomes the tooltip's one tool,
    // and the move is relayed to the tooltip.
    void Track(POINT point, UINT hitMask);
    // Answers TTN_NEEDTEXTW or TTN_NEEDTEXTA for the cell under the current message's point; a
    // request whose tool id is a window handle is left alone. Always 0.
    LRESULT AnswerNeedText(NMHDR *header, UINT hitMask) const;

private:
    HWND list = nullptr;
    HWND toolTip = nullptr;
    int currentTool = -1;
    std::map<std::wstring, std::wstring> texts;
};
