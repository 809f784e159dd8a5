#pragma once
// A copy of the real program in a folder whose path has spaces and Chinese
// characters, with a Windows folder of its own, for tests that start it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <shlobj.h>

#include "tests/support/program_driver.h"
#include "tests/support/test_support.h"

namespace testing_support {

inline std::string DesktopShortcut() {
    char desktop[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop);
    return std::string(desktop) + "\\Vantorel.lnk";
}

class InstalledProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        DeleteRunValue();
        DeleteFileA(DesktopShortcut().c_str());
        base_ = MakeTempDir("vantorel 坏输入 ");
        ASSERT_FALSE(base_.empty());
        windir_ = base_ + "\\视窗 目录";
        ASSERT_TRUE(CreateDirectoryA(windir_.c_str(), nullptr));
    }
    void TearDown() override {
        program.reset();
        DeleteRunValue();
        DeleteFileA(DesktopShortcut().c_str());
        RemoveTree(base_);
    }
    // A fresh copy in a folder of its own (no Config.ini yet).
    ProgramDriver& Install() {
        const std::string folder = base_ + "\\程序 目录 " + std::to_string(++installs_);
        program = std::make_unique<ProgramDriver>(WindowsPath(VANTOREL_EXE), folder);
        return *program;
    }

    std::string base_, windir_;
    std::unique_ptr<ProgramDriver> program;

  private:
    int installs_ = 0;
};

}  // namespace testing_support
