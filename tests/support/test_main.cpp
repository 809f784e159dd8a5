// The main of every test program: GoogleTest's, plus the list of what was
// skipped. Each skipped test and row prints as "[  SKIPPED ] name: reason" at
// the end and goes to test-output/skipped.txt, which the test scripts show
// after the run. A program whose every test skipped exits with
// kAllSkipped, which ctest reports as "Skipped" rather than passed.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/skips.h"

namespace {

constexpr int kAllSkipped = 77;

struct Skipped {
    std::string name, why;
};

std::vector<Skipped>& List() {
    static std::vector<Skipped> list;
    return list;
}

int g_rowsOfThisTest = 0;

std::string RunningTestName() {
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    return t ? std::string(t->test_suite_name()) + "." + t->name() : "(outside a test)";
}

std::string ProgramName() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    name = name.substr(name.find_last_of("\\/") + 1);
    if (name.size() > 4 && name.substr(name.size() - 4) == ".exe") name.resize(name.size() - 4);
    return name;
}

class SkipList : public testing::EmptyTestEventListener {
  public:
    void OnTestStart(const testing::TestInfo&) override { g_rowsOfThisTest = 0; }
    void OnTestEnd(const testing::TestInfo& info) override {
        const testing::TestResult& r = *info.result();
        if (!r.Skipped()) return;
        std::string why;
        for (int i = 0; i < r.total_part_count(); ++i)
            if (r.GetTestPartResult(i).skipped()) why = r.GetTestPartResult(i).message();
        List().push_back({std::string(info.test_suite_name()) + "." + info.name(),
                          why.empty() ? "no reason given" : why});
    }
    void OnTestProgramEnd(const testing::UnitTest&) override {
        if (List().empty()) return;
        std::string file = "Z:" VANTOREL_TEST_OUT "/skipped.txt";
        for (char& c : file)
            if (c == '/') c = '\\';
        FILE* out = std::fopen(file.c_str(), "a");
        const std::string program = ProgramName();
        for (const Skipped& s : List()) {
            std::printf("[  SKIPPED ] %s: %s\n", s.name.c_str(), s.why.c_str());
            if (out)
                std::fprintf(out, "%s  %s: %s\n", program.c_str(), s.name.c_str(), s.why.c_str());
        }
        if (out) std::fclose(out);
        std::fflush(stdout);
    }
};

}  // namespace

namespace testing_support {

void SkipRow(const std::string& row, const std::string& why) {
    ++g_rowsOfThisTest;
    List().push_back({RunningTestName() + "/" + row, why});
    testing::Test::RecordProperty("skipped_row_" + std::to_string(g_rowsOfThisTest),
                                  row + ": " + why);
}

int RowsSkipped() { return g_rowsOfThisTest; }

}  // namespace testing_support

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    unit.listeners().Append(new SkipList);  // GoogleTest owns its listeners
    const int result = RUN_ALL_TESTS();
    if (result == 0 && unit.successful_test_count() == 0 && unit.skipped_test_count() > 0)
        return kAllSkipped;
    return result;
}
