// The release engine against a recording double of the process calls.
#include <gtest/gtest.h>

#include <vector>

#include "app/memory.h"
#include "app/release.h"

namespace {

// One record per faked call. Open fills access, inherit, pid and handle; Trim fills handle and the
// two sizes; Close fills only handle. Other fields keep their defaults.
struct Call {
    enum Kind { Open, Trim, Close } kind;
    DWORD access = 0;
    BOOL inherit = TRUE;
    DWORD pid = 0;
    HANDLE handle = nullptr;
    SIZE_T minimum = 0, maximum = 0;
};

// Appends each open, trim and close to calls in the order they arrive, so a test can check the
// exact sequence the release engine makes against pids.
class FakeProcesses : public app::ProcessApi {
  public:
    std::vector<DWORD> pids;
    // Pids whose OpenProcess returns a null handle; the attempt is still recorded.
    std::vector<DWORD> unopenable;
    bool enumFails = false;
    std::vector<Call> calls;
    int enumCalls = 0;
    // Memory samples handed out in order; the last one repeats.
    std::vector<MEMORYSTATUSEX> samples;
    size_t nextSample = 0;

    // Copies only as many pids as fit in the caller's buffer and reports the bytes filled. When
    // the pids fill the buffer exactly, the caller cannot tell whether more exist, which
    // ExactlyFullBufferIsAskedAgain depends on.
    BOOL EnumProcesses(DWORD* ids, DWORD bytes, DWORD* returned) override {
        ++enumCalls;
        if (enumFails) return FALSE;
        const size_t n = std::min<size_t>(pids.size(), bytes / sizeof(DWORD));
        std::copy_n(pids.begin(), n, ids);
        *returned = DWORD(n * sizeof(DWORD));
        return TRUE;
    }
    HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD pid) override {
        HANDLE h = nullptr;
        if (std::find(unopenable.begin(), unopenable.end(), pid) == unopenable.end())
            h = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x10000 + pid * 4));
        calls.push_back({Call::Open, access, inherit, pid, h});
        return h;
    }
    BOOL SetProcessWorkingSetSize(HANDLE process, SIZE_T minimum, SIZE_T maximum) override {
        calls.push_back({Call::Trim, 0, FALSE, 0, process, minimum, maximum});
        // Trim and Close fail on a null handle, so a trim of a process that could not be opened
        // fails here too.
        return process != nullptr;
    }
    BOOL CloseHandle(HANDLE handle) override {
        calls.push_back({Call::Close, 0, FALSE, 0, handle});
        return handle != nullptr;
    }
    // No token: the debug privilege is release_test's, and a real token
    // handle would come back here to be closed.
    BOOL OpenProcessToken(HANDLE, DWORD, HANDLE*) override {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    void GlobalMemoryStatus(MEMORYSTATUSEX& status) override {
        if (samples.empty()) return;
        // The index is clamped so the last sample repeats: with two samples, the third call gets
        // samples[1]. With no samples, status is left as the caller filled it.
        status = samples[std::min(nextSample, samples.size() - 1)];
        ++nextSample;
    }
};

// Only load, total and available physical memory are set; dwLength is filled because callers of
// the real API must set it.
MEMORYSTATUSEX Sample(DWORD load, unsigned long long total, unsigned long long avail) {
    MEMORYSTATUSEX s{};
    s.dwLength = sizeof s;
    s.dwMemoryLoad = load;
    s.ullTotalPhys = total;
    s.ullAvailPhys = avail;
    return s;
}

class ReleaseTest : public ::testing::Test {
  protected:
    // Keeps the engine's previous process API so TearDown can put it back, and later tests do not
    // reach this fake.
    void SetUp() override { previous_ = app::SetProcesses(&fake); }
    void TearDown() override { app::SetProcesses(previous_); }
    FakeProcesses fake;

  private:
    app::ProcessApi* previous_ = nullptr;
};

TEST_F(ReleaseTest, OpensTrimsAndClosesEveryProcessInOrder) {
    fake.pids = {0, 4, 812, 1200};
    fake.unopenable = {0, 812};
    app::ReleaseWorkingSets();

    // First the program's own process, to learn whether the system knows the
    // limited query right; then each process with the rights a trim needs.
    constexpr DWORD kTrimAccess = PROCESS_SET_QUOTA | PROCESS_QUERY_LIMITED_INFORMATION;
    // 14 calls are the open and close of the program's own process plus three per pid for 4 pids.
    // The unopenable pids 0 and 812 are still expected to be trimmed and closed, with their null
    // handle.
    ASSERT_EQ(fake.calls.size(), 14u);
    EXPECT_EQ(fake.calls[0].kind, Call::Open);
    EXPECT_EQ(fake.calls[0].pid, GetCurrentProcessId());
    EXPECT_EQ(fake.calls[0].access, kTrimAccess);
    EXPECT_EQ(fake.calls[1].kind, Call::Close);
    EXPECT_EQ(fake.calls[1].handle, fake.calls[0].handle);
    for (size_t i = 0; i < fake.pids.size(); ++i) {
        const Call& open = fake.calls[2 + i * 3];
        const Call& trim = fake.calls[2 + i * 3 + 1];
        const Call& close = fake.calls[2 + i * 3 + 2];
        EXPECT_EQ(open.kind, Call::Open);
        EXPECT_EQ(open.pid, fake.pids[i]);
        EXPECT_EQ(open.access, kTrimAccess);
        EXPECT_EQ(open.inherit, FALSE);
        EXPECT_EQ(trim.kind, Call::Trim);
        EXPECT_EQ(trim.handle, open.handle);
        // Passing SIZE_T(-1) as both sizes asks Windows to remove as many pages as it can from the
        // working set.
        EXPECT_EQ(trim.minimum, SIZE_T(-1));
        EXPECT_EQ(trim.maximum, SIZE_T(-1));
        EXPECT_EQ(close.kind, Call::Close);
        EXPECT_EQ(close.handle, open.handle);
    }
}

// 1500 pids, more than a first list of a thousand entries could hold, must all be opened in the
// order listed.
TEST_F(ReleaseTest, TrimsEveryProcessPastTheFirstThousand) {
    for (DWORD pid = 1; pid <= 1500; ++pid) fake.pids.push_back(pid * 4);
    app::ReleaseWorkingSets();
    std::vector<DWORD> opened;
    for (const Call& c : fake.calls)
        if (c.kind == Call::Open) opened.push_back(c.pid);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.front(), GetCurrentProcessId()) << "the probe of the limited right";
    // Drops the probe of the program's own process so the remaining opens compare directly with
    // pids.
    opened.erase(opened.begin());
    EXPECT_EQ(opened, fake.pids);
}

TEST_F(ReleaseTest, ExactlyFullBufferIsAskedAgain) {
    for (DWORD pid = 1; pid <= 1024; ++pid) fake.pids.push_back(pid);
    app::ReleaseWorkingSets();
    // The first list came back exactly full, so the engine must ask again. All 1024 pids then give
    // 2 + 1024 × 3 calls.
    EXPECT_EQ(fake.enumCalls, 2);
    EXPECT_EQ(fake.calls.size(), 2 + 1024u * 3);
}

TEST_F(ReleaseTest, FailedEnumerationTrimsNothingButStillSamples) {
    fake.pids = {4, 8};
    fake.enumFails = true;
    // Freed is the rise in available memory, 500 − 400 = 100 MiB. It is still measured when
    // enumeration fails and nothing is trimmed.
    fake.samples = {Sample(50, 1000 << 20, 400 << 20), Sample(40, 1000 << 20, 500 << 20)};
    const app::ReleaseReport r = app::ReleaseWorkingSets();
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_DOUBLE_EQ(app::FreedMegabytes(r), 100.0);
}

TEST_F(ReleaseTest, FiguresBeyondFourGigabytesAreExact) {
    const unsigned long long gb = 1ull << 30;
    // 16 GiB totals exceed 32 bits; used memory is 11 GiB and available memory rises by exactly
    // 300 MiB.
    fake.samples = {Sample(70, 16 * gb, 5 * gb), Sample(60, 16 * gb, 5 * gb + 300 * (1 << 20))};
    const app::ReleaseReport r = app::ReleaseWorkingSets();
    EXPECT_EQ(r.before.ullTotalPhys - r.before.ullAvailPhys, 11 * gb);
    EXPECT_EQ(r.after.ullAvailPhys, 5 * gb + 300 * (1 << 20));
    EXPECT_DOUBLE_EQ(app::FreedMegabytes(r), 300.0);
}

TEST_F(ReleaseTest, GrowingUseGivesNegativeAmount) {
    // Available memory falls from 400 to 390 MiB, so the amount is −10 and its text keeps the
    // sign.
    fake.samples = {Sample(50, 1000 << 20, 400 << 20), Sample(52, 1000 << 20, 390 << 20)};
    const app::ReleaseReport r = app::ReleaseWorkingSets();
    EXPECT_DOUBLE_EQ(app::FreedMegabytes(r), -10.0);
    EXPECT_EQ(app::FreedText(app::FreedMegabytes(r)), "-10");
}

TEST_F(ReleaseTest, EachReleaseReportsItsOwnFigures) {
    // Each release uses two samples: the first goes from 400 to 450 (50), the second from 450 to
    // 460 (10). It must not reuse the first release's before figure.
    fake.samples = {Sample(50, 1000 << 20, 400 << 20), Sample(50, 1000 << 20, 450 << 20),
                    Sample(50, 1000 << 20, 450 << 20), Sample(50, 1000 << 20, 460 << 20)};
    EXPECT_DOUBLE_EQ(app::FreedMegabytes(app::ReleaseWorkingSets()), 50.0);
    EXPECT_DOUBLE_EQ(app::FreedMegabytes(app::ReleaseWorkingSets()), 10.0);
}

// The committed share from the load's own sample, not from a walk of the
// process list.
TEST(CommitPercent, FromThePageFileFiguresOfTheSample) {
    constexpr unsigned long long kGiB = 1ull << 30;
    struct Case {
        const char* what;
        unsigned long long limit, left;
        int percent;
    } const cases[] = {
        {"none used", 1000, 1000, 0},
        {"rounded down", 1000, 626, 37},
        {"half rounds up", 1000, 625, 38},
        {"at the limit", 1000, 0, 100},
        {"more left than the limit: none used", 1000, 1500, 0},
        {"beyond 32 bits", 64 * kGiB, 16 * kGiB, 75},
        {"beyond 32 bits, one byte short of full", 0xF0000001ull, 1, 100},
        {"limit 0: unknown", 0, 0, -1},
        {"limit 0 with some left: unknown", 0, 10, -1},
    };
    // The percentage is (limit − left) / limit, rounded half up. 374/1000 gives 37 and 375/1000
    // gives 38. More left than the limit clamps to 0, and a zero limit gives −1. 0xF0000000 of
    // 0xF0000001 rounds to 100.
    for (const Case& c : cases) {
        MEMORYSTATUSEX s{};
        s.dwLength = sizeof s;
        s.ullTotalPageFile = c.limit;
        s.ullAvailPageFile = c.left;
        EXPECT_EQ(app::CommitPercent(s), c.percent) << c.what;
    }
    // Against the live system, only the 0 to 100 range can be asserted.
    MEMORYSTATUSEX real{};
    real.dwLength = sizeof real;
    ASSERT_TRUE(GlobalMemoryStatusEx(&real));
    EXPECT_GE(app::CommitPercent(real), 0);
    EXPECT_LE(app::CommitPercent(real), 100);
}

TEST(FreedText, RoundsHalfAwayFromZeroToTwoPlaces) {
    const struct {
        double megabytes;
        const char* text;
    } cases[] = {
        {123.456, "123.46"}, {12.5, "12.5"},       {100.0, "100"},
        {-3.214, "-3.21"},   {0.004, "0"},         {-0.004, "0"},
        {0.005, "0.01"},     {-0.005, "-0.01"},    {2.675, "2.68"},
        {1.005, "1.01"},     {0.0, "0"},           {-3.215, "-3.22"},
        {99.999, "100"},     {4096.12, "4096.12"}, {1234567.891, "1234567.89"},
    };
    // 2.675 and 1.005 are stored slightly below the half, yet must round up. −0.004 must print
    // "0", not "-0", and trailing zeros are dropped, as in "12.5" and "100".
    for (const auto& c : cases) EXPECT_EQ(app::FreedText(c.megabytes), c.text) << c.megabytes;
}

}  // namespace
