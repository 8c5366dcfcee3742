// What the two sharing stand-ins share: the journal beside the program ("<name>.journal", one
// UTF-8 line per command line or received record), the test switch ("<name>.switch", read
// whole), the split of a command line, and the copy-data events sent as 8-bit text.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sharing {

// The folder and the file name (without ".exe") of this program.
std::wstring ProgramFolder();
std::wstring ProgramName();
// Appends one line to the journal; every line is written whole by one call.
void Journal(const std::wstring &line);
// The test switch's text, trimmed; empty when there is none.
std::wstring Switch();
// The words of a command line; a quoted word keeps its spaces and loses its quotes.
std::vector<std::wstring> SplitCommandLine(const std::wstring &line);
// Sends the event with its text in the system code page; wParam names the sending window.
bool SendEvent(HWND to, HWND from, ULONG_PTR code, const std::string &text);
// The messages both programs' windows handle alike: the watch timer ends the window once the
// client's window is gone, and the window's end ends the program. TRUE when handled.
constexpr UINT_PTR kWatchTimer = 1;
bool HandleLifetime(HWND window, UINT message, WPARAM wParam, HWND client);
// The decimal window handle of a command-line word.
HWND WindowOf(const std::wstring &word);

} // namespace sharing
