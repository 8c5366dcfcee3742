// The skinned title bar of the small popups: a left piece, a middle piece stretched across and
// a right piece.
#pragma once

#include "BLPictureEx.h"

#include <windows.h>

// Draws the three pieces across the client width and returns the height they take.
inline int DrawSkinTitleBar(HDC dc, const RECT &client, CBLPictureEx &left, CBLPictureEx &middle,
                            CBLPictureEx &right) {
    left.Draw(dc, 0, 0);
    const int rightX = client.right - right.width;
    if (rightX > left.width)
        middle.Draw(dc, left.width, 0, rightX - left.width, middle.height);
    right.Draw(dc, rightX, 0);
    return middle.height;
}
