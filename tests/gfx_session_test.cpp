// The GDI+ session rules and the text and GUID conversions of the drawing layer.
#include "gfx/gfx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace gp = Gdiplus;

// Replaces the two session calls so the tests can count shutdowns.
class SessionTest : public ::testing::Test {
  protected:
    // FakeStartup hands out this token; zero makes it report GenericError, like a failed start.
    static inline ULONG_PTR nextToken = 0;
    // Each token passed to shutdown, in order, so a test can see a session closed twice.
    static inline std::vector<ULONG_PTR> shutdowns;

    static gp::Status WINGDIPAPI FakeStartup(ULONG_PTR* token, const gp::GdiplusStartupInput* in,
                                             gp::GdiplusStartupOutput*) {
        // Records the version asked for, so the default and explicit versions can be checked.
        lastVersion = in->GdiplusVersion;
        *token = nextToken;
        return nextToken ? gp::Ok : gp::GenericError;
    }
    static void WINGDIPAPI FakeShutdown(ULONG_PTR token) { shutdowns.push_back(token); }
    static inline UINT32 lastVersion = 0;

    void SetUp() override {
        // The real calls are saved and restored in TearDown, so the shared GDI+ environment and
        // other tests use the real functions again.
        saved_ = gfx::sessionCalls();
        gfx::sessionCalls().startup = FakeStartup;
        gfx::sessionCalls().shutdown = FakeShutdown;
        shutdowns.clear();
    }
    void TearDown() override { gfx::sessionCalls() = saved_; }

  private:
    gfx::SessionCalls saved_;
};

TEST_F(SessionTest, StartKeepsTokenAndAsksForVersionOneByDefault) {
    nextToken = 0x1234;
    EXPECT_EQ(gfx::StartGdiplus(), 0x1234u);
    EXPECT_EQ(lastVersion, 1u);
    EXPECT_EQ(gfx::SessionToken(), 0x1234u);
    gfx::StartGdiplus(2);
    EXPECT_EQ(lastVersion, 2u);
    gfx::StopGdiplus(0, false);
    gfx::StopGdiplus(0x1234, true);
}

TEST_F(SessionTest, FailedStartReturnsZeroAndStopDoesNothing) {
    nextToken = 0;
    EXPECT_EQ(gfx::StartGdiplus(), 0u);
    gfx::StopGdiplus(0, false);
    gfx::StopGdiplus(0, true);
    EXPECT_TRUE(shutdowns.empty());
}

TEST_F(SessionTest, KeptTokenIsUsedOnceAndCleared) {
    nextToken = 77;
    gfx::StartGdiplus();
    gfx::StopGdiplus(999, false);  // the given token is ignored
    EXPECT_EQ(shutdowns, std::vector<ULONG_PTR>{77});
    // The kept token is cleared after use, so the next stop has nothing to close.
    EXPECT_EQ(gfx::SessionToken(), 0u);
    gfx::StopGdiplus(0, false);
    // With nothing kept, this stop calls no shutdown.
    EXPECT_EQ(shutdowns.size(), 1u);
}

TEST_F(SessionTest, GivenTokenLeavesKeptOneButNeverClosesASessionTwice) {
    nextToken = 55;
    ULONG_PTR skinCopy = gfx::StartGdiplus();
    // The skin engine closes with its copy on WM_QUIT and again when the skin object dies.
    gfx::StopGdiplus(skinCopy, true);
    // Closing with the given token leaves the kept token in place.
    EXPECT_EQ(gfx::SessionToken(), 55u);
    gfx::StopGdiplus(skinCopy, true);
    gfx::StopGdiplus(0, false);
    gfx::StopGdiplus(0, true);
    // The repeated stop with the same token and the later stops with 0 close nothing more, so
    // session 55 is shut down exactly once.
    EXPECT_EQ(shutdowns, std::vector<ULONG_PTR>{55});
}

TEST_F(SessionTest, TwoSessionsCloseIndependently) {
    nextToken = 1;
    ULONG_PTR a = gfx::StartGdiplus();
    nextToken = 2;
    ULONG_PTR b = gfx::StartGdiplus();
    gfx::StopGdiplus(a, true);
    // Session a (token 1) is already closed; this stop closes session 2 through the kept token,
    // and the stop with b then finds it already closed.
    gfx::StopGdiplus(0, false);  // the kept token is b's
    gfx::StopGdiplus(b, true);
    EXPECT_EQ(shutdowns, (std::vector<ULONG_PTR>{1, 2}));
}

TEST(GfxText, ProgramTextReachesGdiplusAsUtf16WhateverTheCodePage) {
    struct Case {
        const char* ansi;
        std::wstring wide;
    } cases[] = {
        {"内存", L"\u5185\u5b58"},
        {"释放 50 MB", L"\u91ca\u653e 50 MB"},
        {"", L""},
        {nullptr, L""},
    };
    for (const Case& c : cases) {
        // A null pointer gives an empty wide string, so the round trip back is checked only for
        // non-null text.
        EXPECT_EQ(gfx::TextToWide(c.ansi), c.wide);
        if (c.ansi) {
            EXPECT_EQ(gfx::WideToText(c.wide.c_str()), c.ansi);
        }
    }
}

TEST(GfxGuidText, RoundTripsInRegistryForm) {
    const GUID png = {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    std::string text = gfx::GuidToText(png);
    EXPECT_EQ(text, "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}");
    // 32 hex digits, 4 dashes and 2 braces make 38 characters.
    EXPECT_EQ(text.size(), 38u);
    GUID back = gfx::TextToGuid(text.c_str());
    EXPECT_TRUE(IsEqualGUID(back, png));
}

TEST(GfxGuidText, TextThatDoesNotParseGivesZeroGuid) {
    const char* bad[] = {"B96B3CAF-0728-11D3-9D7B-0000F81EF32E",   // no braces
                         "{B96B3CAF-0728-11D3-9D7B-0000F81EF32}",  // one digit short
                         "{nonsense}", "", nullptr};
    for (const char* text : bad) {
        GUID g = gfx::TextToGuid(text);
        // Each malformed input, including an empty string and a null pointer, must give the
        // all-zero GUID.
        EXPECT_TRUE(IsEqualGUID(g, GUID{})) << (text ? text : "(null)");
    }
}

}  // namespace
