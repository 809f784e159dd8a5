// RunSelfTrim with the real system services, from a GUI program (no console of
// its own, like Vantorel.exe), with windir pointing at a folder whose path has
// spaces. A probe program stands in for the utility where its start is checked.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/self_trim.h"
#include "assets/flush_utility.h"

namespace {

// Returns a file's bytes unchanged; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the file's contents; returns false when the file could not be opened or not all bytes
// could be written.
bool WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

// Turns a Unix-style path into one on the Z: drive by swapping each slash for a backslash, e.g.
// /tmp/probe.exe becomes Z:\tmp\probe.exe.
std::string WindowsPath(std::string unixPath) {
    for (char& c : unixPath)
        if (c == '/') c = '\\';
    return "Z:" + unixPath;
}

// Each test runs with windir pointed at a private folder, so the utility and the probe's report
// land there and nothing touches the real Windows folder.
class SelfTrimEndToEnd : public testing::Test {
  protected:
    void SetUp() override {
        char tmp[MAX_PATH];
        GetTempPathA(MAX_PATH, tmp);
        // One folder per process id, so concurrent runs do not share files; both it and the Win
        // Dir inside it have spaces, so an unquoted path would split.
        base_ = std::string(tmp) + "vantorel self trim " + std::to_string(GetCurrentProcessId());
        windir_ = base_ + "\\Win Dir";
        CreateDirectoryA(base_.c_str(), nullptr);
        CreateDirectoryA(windir_.c_str(), nullptr);
        utility_ = windir_ + "\\empty.exe";
        // Leftovers from an earlier run are removed first, so each test starts with no utility, no
        // probe report and no Win.exe.
        for (const std::string& f :
             {utility_, windir_ + "\\probe.txt", base_ + "\\Win.exe", base_ + "\\probe.txt"})
            DeleteFileA(f.c_str());
        // The tests expect RunSelfTrim to take the Windows folder from windir, so pointing it here
        // keeps the write and the run inside the temporary folder.
        ASSERT_TRUE(SetEnvironmentVariableA("windir", windir_.c_str()));
    }
    void TearDown() override {
        SetEnvironmentVariableA("windir", saved_.c_str());
        for (const std::string& f :
             {utility_, windir_ + "\\probe.txt", base_ + "\\Win.exe", base_ + "\\probe.txt"})
            DeleteFileA(f.c_str());
        RemoveDirectoryA(windir_.c_str());
        RemoveDirectoryA(base_.c_str());
    }

    // Captured when the fixture is constructed, before SetUp replaces windir, so TearDown can
    // restore the value the process started with.
    std::string saved_ = [] {
        char buf[MAX_PATH] = {};
        GetEnvironmentVariableA("windir", buf, MAX_PATH);
        return std::string(buf);
    }();
    std::string base_, windir_, utility_;
};

// SetUp removed any earlier file, so RunSelfTrim has to write the utility itself.
TEST_F(SelfTrimEndToEnd, WritesTheUtilityWhenMissing) {
    app::RunSelfTrim();

    const std::string written = ReadAll(utility_);
    EXPECT_TRUE(written ==
                std::string(assets::FlushUtilityImage.begin(), assets::FlushUtilityImage.end()))
        << "the file holds FlushUtilityImage byte for byte";
}

TEST_F(SelfTrimEndToEnd, RunsAnExistingFileUnchangedQuotedHiddenAndWaitsForIt) {
    const std::string probe = ReadAll(WindowsPath(VANTOREL_PROBE_EXE));
    ASSERT_FALSE(probe.empty());
    // The probe program is placed where the utility is expected, so the existing-file path is
    // taken and running it leaves probe.txt beside it.
    ASSERT_TRUE(WriteAll(utility_, probe));
    // Where an unquoted path would lead CreateProcess first.
    ASSERT_TRUE(WriteAll(base_ + "\\Win.exe", probe));

    app::RunSelfTrim();

    EXPECT_EQ(ReadAll(utility_), probe) << "an existing file is never rewritten";
    std::string text = ReadAll(windir_ + "\\probe.txt");
    std::erase(text, '\r');  // written in text mode
    std::istringstream report(text);
    std::string commandLine, hasConsole, consoleVisible;
    // The probe's report has three lines, in order: its command line, 1 or 0 for having a console,
    // and 1 or 0 for that console being visible.
    std::getline(report, commandLine);
    std::getline(report, hasConsole);
    std::getline(report, consoleVisible);
    EXPECT_EQ(commandLine, "\"" + utility_ + "\" " + std::to_string(GetCurrentProcessId()))
        << "run on this process, finished before RunSelfTrim returned";
    EXPECT_EQ(hasConsole, "1") << "a console program started from a GUI program gets a console";
    EXPECT_EQ(consoleVisible, "0") << "its window is never shown";
    // Any copy of the probe writes probe.txt beside itself, so a report in base_ would mean
    // Win.exe had been started.
    EXPECT_EQ(GetFileAttributesA((base_ + "\\probe.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the program at the unquoted prefix of the path was not started";
}

}  // namespace
