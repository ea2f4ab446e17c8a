// A locked save goes through the document writer: a kill at any step leaves the old file or the
// new one, and a failing step leaves the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/LockedFiles.h"
#include "support/NoListeners.h"
#include "support/TempFiles.h"
#include "support/WriteSteps.h"

namespace {

TEST(LockedSave, AKilledOrFailedSaveLeavesTheOldFileOrTheNewOne) {
  TNoListeners quiet;
  TCheapKeys cheap;
  TTempDir dir;
  TScriptedPasswords passwords;
  TDocumentLock lock(passwords);
  TAppDocument document({.Lock = &lock});
  // Three chunks and some, so that the kills land between chunks.
  for (int p = 0; p < 25; ++p)
    AddPage(document, "Strana " + std::to_string(p), std::string(100000, static_cast<char>('a' + p)));
  document.SetLockKey(MakeLockKey("heslo"));
  const std::string target = dir.Path("notes.zbd");
  document.SetFileName(target);
  document.SaveDocument();
  const std::string old = ReadBytes(target);
  document.Groups().Items(0)->SetText("changed");
  const std::string changed = NativeBytes(document);
  const auto save = [&] { document.SaveDocument(); };
  const auto holds = [&](const std::string& native) {
    passwords.Answers = {"heslo"};
    TAppDocument loaded({.Lock = &lock});
    loaded.SetFileName(target);
    loaded.LoadDocument();
    return NativeBytes(loaded) == native;
  };

  for (const TWriteStep step : {TWriteStep::Write, TWriteStep::Sync, TWriteStep::Rename}) {
    TFailingStep failing(step, ENOSPC);
    EXPECT_THROW(save(), EInOutError);
    EXPECT_TRUE(ReadBytes(target) == old);
  }

  const std::vector<TWriteStep> steps = TStepRecorder::StepsOf(save);
  ASSERT_GE(std::count(steps.begin(), steps.end(), TWriteStep::Write), 4);
  ASSERT_TRUE(holds(changed));
  WriteBytes(target, old);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("killed at step " + std::to_string(k + 1) + " of " + std::to_string(steps.size()));
    ASSERT_TRUE(TStepRecorder::KilledAt(static_cast<long>(k + 1), save));
    if (steps[k] == TWriteStep::Renamed) {
      EXPECT_TRUE(holds(changed));
      WriteBytes(target, old);
    } else {
      EXPECT_TRUE(ReadBytes(target) == old);
    }
  }
  // What the killed saves left beside the file goes with the next save.
  save();
  EXPECT_TRUE(holds(changed));
  EXPECT_EQ(dir.Names(), std::set<std::string>{"notes.zbd"});
}

}  // namespace
