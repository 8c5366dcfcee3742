/*
 * Answers the two colour messages with a transparent text mode and the hollow stock brush.
 */
#include "TransRadio.h"

bool CTransRadio::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT &result) {
    if (message != WM_CTLCOLORSTATIC && message != WM_CTLCOLORBTN)
        return false;
    ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
    result = reinterpret_cast<LRESULT>(bkBrush);
    return true;
}
