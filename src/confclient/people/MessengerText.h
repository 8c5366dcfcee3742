// The messenger's plain rules: where its window opens from the saved position, how the saved
// position is written, and how a received text carries its colour in front.
#pragma once

#include <cstdint>
#include <string>

namespace messenger {

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

constexpr int kMinHeight = 245;
constexpr int kDefaultHeight = 345;

// The window's place from "MessageWindow_Pos" ("x,y,width,height"; missing fields count as 0):
// at least the minimum width, a height below 245 becomes 345, kept inside the work area; with
// a shown room frame, centred on it instead.
Box PlaceWindow(const std::wstring &saved, int minWidth, int workWidth, int workHeight, const Box *frame);
// "x,y,width,height" of the box, as it is stored.
std::wstring PlacementText(const Box &box);

struct ColouredText {
    uint8_t red = 0, green = 0, blue = 0;
    std::wstring message;
};
// A received text: its first six characters are the colour as hexadecimal red, green and blue
// pairs, the rest is the message. A shorter text gives an empty message and the colour of the
// pairs there are; a character that is not hexadecimal counts as 0.
ColouredText SplitColour(const std::wstring &text);

} // namespace messenger
