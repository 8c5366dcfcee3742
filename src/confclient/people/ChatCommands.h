// The room chat's slash commands: local diagnostic reports and changes of the local user's
// video and desktop-share settings, run when the chat appends a command line (kind 3). Nothing
// here sends a chat line. User-interface thread.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

class CRoomTxtChatDlg;
class IConfDlg;

namespace chatcommands {

// What runs after the command's line was inserted.
enum class AfterStep { None, VideoStats, ResetStats };

struct Outcome {
    BOOL insert = FALSE; // a line to insert (the reports)
    std::wstring line;
    COLORREF colour = 0x000000FF;
    AfterStep after = AfterStep::None;
};

// The integer after the first n characters of the text: leading blanks skipped, an optional
// sign, then digits (none gives 0); held within the int range instead of overflowing.
int ValueAfter(const std::wstring &text, size_t n);
// v held within lo..hi.
int Clamp(int v, int lo, int hi);
// The option text of "/codec <speed>,<crf>" from the text after its first 7 characters; each
// field is bounded to kMaxCodecField characters before it goes into the text.
constexpr size_t kMaxCodecField = 32;
std::wstring CodecOption(const std::wstring &arguments);

// Runs a recognised command for the chat against the session (either may be null only in the
// sense that nothing is changed through it).
Outcome Run(CRoomTxtChatDlg &chat, IConfDlg *s, const std::wstring &text);

} // namespace chatcommands
