// The client's command line as the web control writes it, and the other forms it can take.
// Used by start-up (hand-over and library choice) and by the session when it reads its login.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The command line as the program reads it: surrounding blanks removed, and one pair of double
// quotes around the whole text, as a shell adds around an argument with spaces.
std::wstring NormalizeCommandLine(const std::wstring &raw);

// Splits at every separator; an empty text gives one empty field.
std::vector<std::wstring> SplitFields(const std::wstring &text, wchar_t separator);

// The login text: the full form "%s,%d,%s,%s,%s,%d,%d,%d,%s" of nine fields, or the short form
// of five (server, port, id, password, execute mode). The port must be a decimal number.
struct LoginFields {
    bool shortForm = false;
    std::wstring server;
    std::wstring port;
    std::wstring id;
    std::wstring name;
    std::wstring password;
    std::wstring webWindow;
    std::wstring groupCode;
    std::wstring executeMode;
    std::wstring library;
};
std::optional<LoginFields> ParseLoginText(const std::wstring &text);

// "vlplayer" or "ztplayer", ignoring case.
bool IsPlayerWord(const std::wstring &text);

// A recording to open: a player word, or a text with '/' or '\\' that names an existing file or
// is not a login text. A password, name or server address may hold those characters too.
bool IsRecordingText(const std::wstring &text, bool (*fileExists)(const std::wstring &path));

// The text with the login's password field replaced, for log lines (five fields, or nine or
// more); other texts come back unchanged.
std::wstring MaskLoginPassword(const std::wstring &text);
