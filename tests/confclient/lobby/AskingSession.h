// A session whose asking boxes are recorded and answered by the test. Each box is a plain
// hidden window standing for the skinned one, so the session can close it as it would the
// real box.
#pragma once

#include "SessionFixture.h"

#include <functional>
#include <string>
#include <vector>

class AskingSession : public TestConfDlg {
public:
    struct Ask {
        int mode;
        std::wstring text;
        WORD buttons;
        HWND box;
        std::function<void(int)> onAnswer;
    };

    ~AskingSession() override {
        for (const Ask &a : asks)
            if (::IsWindow(a.box))
                ::DestroyWindow(a.box);
    }
    HWND ShowMessageAsking(int mode, const std::wstring &text, WORD buttons, HWND,
                           std::function<void(int)> onAnswer) override {
        const HWND box = ::CreateWindowExW(0, L"STATIC", L"box", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                           ::GetModuleHandleW(nullptr), nullptr);
        asks.push_back({mode, text, buttons, box, std::move(onAnswer)});
        return box;
    }
    // The user answers the last box: it goes, then its answer is handed on, as the real box does.
    void Answer(int answer) {
        Ask &a = asks.back();
        ::DestroyWindow(a.box);
        std::function<void(int)> handler = std::move(a.onAnswer);
        a.onAnswer = nullptr;
        if (handler)
            handler(answer);
    }

    std::vector<Ask> asks;
};
