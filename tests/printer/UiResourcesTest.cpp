// The delivered printer interface library's own resources: its settings pages and its three
// messages in English, Japanese and Korean, read from the file as the system's loader finds them.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text of a string id in one language, from the string table block that holds it.
std::wstring StringOf(HMODULE module, UINT id, LANGID language) {
    const HRSRC block = ::FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
    const HGLOBAL loaded = block ? ::LoadResource(module, block) : nullptr;
    const auto *units = loaded ? static_cast<const wchar_t *>(::LockResource(loaded)) : nullptr;
    if (!units)
        return L"<missing>";
    for (UINT i = 0; i < id % 16; ++i)
        units += 1 + *units;
    return std::wstring(units + 1, *units);
}

} // namespace

TEST(PrinterUiResources, PagesAndMessagesInEachLanguage) {
    const HMODULE library = ::LoadLibraryExW((testsupport::BinFolder() + L"\\VLVIPui.dll").c_str(), nullptr,
                                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(library, nullptr);
    struct Row {
        LANGID language;
        const wchar_t *texts[3];
    };
    const Row rows[] = {
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
         {L"Failed to find the program", L"Error occurred while sending a printed-data to the program (%d)",
          L"Print Error"}},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT),
         {L"\u30d7\u30ed\u30b0\u30e9\u30e0\u304c\u5b9f\u884c\u3055\u308c\u3066\u3044\u307e\u305b\u3093\u3002",
          L"\u30d7\u30ed\u30b0\u30e9\u30e0\u3067\u9001\u4fe1\u4e2d\u306b\u3001\u30a8\u30e9\u30fc\u304c\u767a"
          L"\u751f"
          L"\u3057\u307e\u3057\u305f\u3002 (%d)",
          L"\u5370\u5237\u5931\u6557"}},
        {MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN),
         {L"\ud504\ub85c\uadf8\ub7a8\uc774 \uc2e4\ud589\ub418\uace0 \uc788\uc9c0 \uc54a\uc2b5\ub2c8\ub2e4",
          L"\ud504\ub85c\uadf8\ub7a8\uc73c\ub85c \uc804\uc1a1\uc911\uc5d0 \uc5d0\ub7ec\uac00 "
          L"\ubc1c\uc0dd\ud558"
          L"\uc600\uc2b5\ub2c8\ub2e4 (%d)",
          L"\uc778\uc1c4\uc2e4\ud328"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.language);
        for (UINT id = 1; id <= 3; ++id)
            EXPECT_EQ(StringOf(library, id, row.language), row.texts[id - 1]) << "string " << id;
        for (WORD page : {107, 108})
            EXPECT_NE(::FindResourceExW(library, RT_DIALOG, MAKEINTRESOURCEW(page), row.language), nullptr)
                << "dialog " << page;
    }
    ::FreeLibrary(library);
}
