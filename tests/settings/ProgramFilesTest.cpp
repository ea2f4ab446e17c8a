/*
 * Checks how ManualPathOf picks the help manual for a program folder. It prefers help/manual.htm
 * beside the program and falls back to the share/zabo/help layout one folder up. When neither file
 * exists it returns the beside path. Each test builds a private temporary tree named from the
 * run's random seed and the test name, and removes it at set-up and tear-down.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/ProgramFiles.h"

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "<html></html>";
}

class ManualPath : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = fs::temp_directory_path() /
           ("zabo-manual-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers from an earlier run with the same seed and test name before the bin folder
    // is made.
    fs::remove_all(Root);
    fs::create_directories(Root / "bin");
  }
  void TearDown() override { fs::remove_all(Root); }
  std::string Bin() const { return (Root / "bin").string(); }
  fs::path Root;
};

TEST_F(ManualPath, BesideTheProgramAsInTheBuildFolder) {
  Touch(Root / "bin/help/manual.htm");
  Touch(Root / "share/zabo/help/manual.htm");
  EXPECT_EQ(ManualPathOf(Bin()), Bin() + "/help/manual.htm");
  // A trailing slash on the folder must still give a single separator before help.
  EXPECT_EQ(ManualPathOf(Bin() + "/"), Bin() + "/help/manual.htm");
}

TEST_F(ManualPath, InTheInstalledLayoutWhenNotBeside) {
  Touch(Root / "share/zabo/help/manual.htm");
  const std::string found = ManualPathOf(Bin());
  EXPECT_EQ(found, Bin() + "/../share/zabo/help/manual.htm");
  EXPECT_TRUE(fs::equivalent(found, Root / "share/zabo/help/manual.htm"));
}

TEST_F(ManualPath, BesideWhenThereIsNoneSoTheErrorNamesIt) {
  fs::create_directories(Root / "share/zabo/help/manual.htm");  // a folder is not the manual
  EXPECT_EQ(ManualPathOf(Bin()), Bin() + "/help/manual.htm");
}

}  // namespace
