// Text between the program and the system: program text to UTF-16 and back,
// and the explicit code pages stored files use.
#include <gtest/gtest.h>

#include <string>

#include "win/text.h"

namespace {

const std::wstring kChinese = L"\u4e00\u952e\u91ca\u653e";  // 一键释放
const std::wstring kZoeCheck = L"Zo\u00eb\u2713.exe";       // Zoë✓.exe
const std::wstring kAstral = L"\U0001F600";                 // beyond the BMP

TEST(ProgramText, RoundTripsTheProgramsTexts) {
    // Empty, ASCII, Chinese, and a path holding Chinese and backslashes must each come back
    // unchanged after Narrow and then Wide.
    for (const std::wstring& text : {std::wstring(), std::wstring(L"Kavro"), kChinese,
                                     std::wstring(L"C:\\\u6d4b\u8bd5\\Config.ini")}) {
        SCOPED_TRACE(win::Narrow(text));
        EXPECT_EQ(win::Wide(win::Narrow(text)), text);
    }
}

TEST(ProgramText, ACharacterItsCodePageCannotHoldIsReplacedAndTheRestStays) {
    const std::wstring text = L"\u6d4b\u8bd5 " + kZoeCheck + kAstral;
    const std::wstring back = win::Wide(win::Narrow(text));
    // If the program's code page can hold kZoeCheck, the whole text must round-trip. Otherwise
    // only the replacement rules below are checked.
    const bool unicode = win::Encode(kZoeCheck, win::kProgramCodePage).has_value();
    if (unicode) {
        EXPECT_EQ(back, text);
        return;
    }
    // The first five characters are the two Chinese characters, the space and "Zo", which is
    // everything before the letter that cannot be held.
    EXPECT_EQ(back.substr(0, 5), L"\u6d4b\u8bd5 Zo");
    EXPECT_NE(back.find(L".exe"), std::wstring::npos) << "the rest of the text stays";
    EXPECT_EQ(back.find(L'\u00eb'), std::wstring::npos) << "no look-alike letter";
}

TEST(ProgramText, LiteralsAreTheProgramsCodePage) {
    EXPECT_EQ(win::Wide("一键释放"), kChinese);
    EXPECT_EQ(win::Narrow(kChinese), "一键释放");
    EXPECT_EQ(win::WideText("释放设置").c_str(), std::wstring(L"\u91ca\u653e\u8bbe\u7f6e"));
}

TEST(ProgramText, InvalidInputIsReplacedNotDropped) {
    // A lone surrogate and a cut character cannot be program text; the rest
    // of the text stays.
    const std::string narrow = win::Narrow(std::wstring(L"a") + wchar_t(0xD800) + L"b");
    const std::wstring back = win::Wide(narrow);
    // Three characters means the lone surrogate became exactly one substitute, neither dropped nor
    // expanded.
    ASSERT_EQ(back.size(), 3u) << narrow;
    EXPECT_EQ(back.front(), L'a');
    EXPECT_EQ(back.back(), L'b');
    EXPECT_NE(back[1], wchar_t(0xD800));
    const std::wstring cut = win::Wide(std::string("a") + std::string("\xBF"));
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.front(), L'a');
}

TEST(CodePages, GbkHoldsChineseButNotEveryLatinLetterOrSymbol) {
    const struct Case {
        const char* what;
        std::wstring text;
        bool held;
    } cases[] = {
        {"empty", L"", true},
        {"ASCII", L"Config.ini 60", true},
        {"Chinese", kChinese, true},
        {"e with diaeresis", L"Zo\u00eb", false},
        {"check mark", L"\u2713", false},
        {"an excluded program's name", kZoeCheck, false},
        {"beyond the BMP", kAstral, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // `held` says whether GBK can encode the case. When it can, a strict decode must give the
        // same text back.
        const auto gbk = win::Encode(c.text, win::kGbkCodePage);
        EXPECT_EQ(gbk.has_value(), c.held);
        if (gbk) {
            EXPECT_EQ(win::DecodeStrict(*gbk, win::kGbkCodePage), c.text);
        }
        // Must succeed for every case, the character beyond the BMP included.
        const auto utf8 = win::Encode(c.text, CP_UTF8);
        ASSERT_TRUE(utf8) << "UTF-8 holds every character";
        EXPECT_EQ(win::DecodeStrict(*utf8, CP_UTF8), c.text);
    }
}

TEST(CodePages, GbkBytesAreTheSameWhateverTheSystemCodePage) {
    EXPECT_EQ(win::Encode(L"\u5f00\u542f", win::kGbkCodePage), "\xBF\xAA\xC6\xF4");  // 开启
    EXPECT_EQ(win::FromCodePage("\xBF\xAA\xC6\xF4", win::kGbkCodePage), "开启");
    EXPECT_EQ(win::ToCodePage("开启", win::kGbkCodePage), "\xBF\xAA\xC6\xF4");
    // ToCodePage takes program text, so input that is not valid program text gives nullopt instead
    // of passing its bytes through.
    EXPECT_EQ(win::ToCodePage("a\xBF", win::kGbkCodePage), std::nullopt) << "not program text";
    // Empty input gives an empty result, not nullopt.
    EXPECT_EQ(win::ToCodePage("", win::kGbkCodePage), "");
}

TEST(CodePages, InvalidBytesAreReported) {
    const struct Case {
        const char* what;
        std::string bytes;
        UINT codePage;
    } cases[] = {
        {"a GBK lead byte alone", "\xBF", win::kGbkCodePage},
        {"0xFF in GBK", "a\xFF", win::kGbkCodePage},
        {"a cut UTF-8 sequence", "\xE4\xB8", CP_UTF8},
        {"an overlong UTF-8 form", "\xC0\xAF", CP_UTF8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The strict forms report bad bytes as nullopt, while Decode puts substitutes in their
        // place, so its result is not empty.
        EXPECT_EQ(win::DecodeStrict(c.bytes, c.codePage), std::nullopt);
        EXPECT_EQ(win::FromCodePage(c.bytes, c.codePage), std::nullopt);
        EXPECT_FALSE(win::Decode(c.bytes, c.codePage).empty()) << "replaced, not dropped";
    }
    // A lone low surrogate has no UTF-8 form, so Encode reports nullopt.
    EXPECT_EQ(win::Encode(std::wstring(1, wchar_t(0xDC00)), CP_UTF8), std::nullopt);
}

}  // namespace
