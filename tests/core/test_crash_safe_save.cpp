// A save killed at any step leaves the file as it was or as the save meant it to be, never a
// mix; what the killed save left beside it goes with the next save that ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/AppDocument.h"
#include "support/NoListeners.h"
#include "support/TempFiles.h"
#include "support/WriteSteps.h"

namespace {

// 20,000 pages: a few megabytes, so a save takes dozens of writes.
void Fill(TAppDocument& document) {
  for (int g = 0; g < 200; ++g) {
    auto group = std::make_unique<TZBDGroup>();
    group->SetName("Skupina " + std::to_string(g));
    group->SetText("Obsah skupiny\r\n" + std::to_string(g));
    for (int p = 0; p < 100; ++p) {
      auto page = std::make_unique<TZBDPage>();
      page->SetName("Strana " + std::to_string(g) + "." + std::to_string(p));
      page->SetText(std::string(100 + (g * 7 + p * 13) % 90, static_cast<char>('a' + p % 26)) +
                    "\r\n\xF8\xE1"
                    "dek " +
                    std::to_string(g * 100 + p));
      group->Pages().Add(std::move(page));
    }
    document.Groups().Add(std::move(group));
  }
  document.SetActive(0, -1);
}

// The names in `dir` that are not the target itself but belong to it.
std::vector<std::string> LeftBeside(const TTempDir& dir, const std::string& target) {
  std::vector<std::string> names;
  for (const std::string& name : dir.Names())
    if (name != target && name.starts_with("." + target + ".")) names.push_back(name);
  return names;
}

TEST(CrashSafeSave, AKilledSaveLeavesTheOldFileOrTheNewOneAndTheNextSaveClearsUp) {
  TNoListeners quiet;
  TAppDocument document;
  Fill(document);
  struct Case {
    const char* name;
    bool hasOld;  // false: the first save of a new file
    long writes;  // at least this many write calls, so that kills land inside the file
  };
  // The plain text goes out in one piece.
  const Case cases[] = {{"notes.zbd", true, 40},
                        {"notes.cvd", true, 40},
                        {"notes.txt", true, 1},
                        {"first.zbd", false, 40}};
  TTempDir dir, references;
  for (const Case& c : cases) {
    if (!c.hasOld) continue;
    document.SetFileName(dir.Path(c.name));
    document.SaveDocument();
  }
  document.Groups().Items(0)->SetText("changed");
  document.Groups().Items(199)->Pages().Items(99)->SetName("last page, renamed");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = dir.Path(c.name);
    const std::string old = ReadBytes(target);
    const auto save = [&] { document.SaveDocument(); };
    document.SetFileName(references.Path(c.name));
    const std::vector<TWriteStep> steps = TStepRecorder::StepsOf(save);
    const std::string saved = ReadBytes(references.Path(c.name));
    ASSERT_NE(saved, old);
    ASSERT_GE(std::count(steps.begin(), steps.end(), TWriteStep::Write), c.writes);
    ASSERT_EQ(steps.back(), TWriteStep::Renamed);

    document.SetFileName(target);
    std::size_t killedBeforeRename = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      ASSERT_TRUE(TStepRecorder::KilledAt(static_cast<long>(k + 1), save)) << "step " << k + 1;
      if (steps[k] == TWriteStep::Renamed) {
        EXPECT_TRUE(ReadBytes(target) == saved) << "killed after the rename";
        if (c.hasOld)
          WriteBytes(target, old);
        else
          std::filesystem::remove(target);
        continue;
      }
      ++killedBeforeRename;
      EXPECT_EQ(std::filesystem::exists(target), c.hasOld) << "step " << k + 1;
      EXPECT_TRUE(ReadBytes(target) == old) << "killed at step " << k + 1 << " of " << steps.size();
    }
    // Each killed save left its temporary file; the next save that ends takes them all away.
    EXPECT_EQ(LeftBeside(dir, c.name).size(), killedBeforeRename);
    save();
    EXPECT_TRUE(ReadBytes(target) == saved);
    EXPECT_EQ(LeftBeside(dir, c.name), std::vector<std::string>{});
  }
}

}  // namespace
