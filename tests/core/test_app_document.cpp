#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/AppDocument.h"
#include "support/NoListeners.h"
#include "support/RecordingListener.h"
#include "support/TempFiles.h"

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

std::vector<std::string> Names(const TZBDGroups& groups) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < groups.Count(); ++i) out.push_back(groups.Items(i)->Name());
  return out;
}

std::vector<std::string> PageNames(const TZBDGroup& group) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < group.Pages().Count(); ++i)
    out.push_back(group.Pages().Items(i)->Name());
  return out;
}

TEST(DisplayName, IsTheFileNameWithoutDirectoryAndLastExtension) {
  struct Case {
    const char* path;
    const char* display;
  } cases[] = {
      {"/home/jana/Notes/Work.zbd", "Work"},
      {"(beze jména)", "(beze jména)"},
      {"/home/a.b/file", "file"},
      {"/home/jana/Dokumenty/Seznam.stary.zbd", "Seznam.stary"},
      {"/home/jana/Zápisník č. 1.zbd", "Zápisník č. 1"},
      {"relative.txt", "relative"},
      {"/trailing/dot.", "dot"},
  };
  for (auto& c : cases) {
    TAppDocument document;
    document.SetFileName(c.path);
    EXPECT_EQ(document.FileName(), c.path);
    EXPECT_EQ(document.DisplayName(), c.display) << c.path;
  }
}

class AppDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Listener.InstallAsDefault();
    Settings.SetBool("ResetUndoAfterSave", false);
    Document = std::make_unique<TAppDocument>(TServices{nullptr, &Clipboard, &Settings, &Ticks});
  }
  TRecordingListener Listener;
  TMapSettings Settings;
  TMemoryClipboard Clipboard;
  TManualTicks Ticks;
  std::unique_ptr<TAppDocument> Document;
};

TEST_F(AppDocumentTest, NewDocumentHasTheStartingContent) {
  Ticks.Now = 4242;
  Document->NewDocument();
  EXPECT_EQ(Names(Document->Groups()), (Lines{"Skupina 1", "Skupina 2", "Skupina 3", "Skupina 4"}));
  EXPECT_EQ(PageNames(*Document->Groups().Items(0)),
            (Lines{"Strana 1", "Strana 2", "Strana 3", "Strana 4"}));
  EXPECT_EQ(PageNames(*Document->Groups().Items(1)),
            (Lines{"Strana 1xxx", "Strana 2xxx", "Strana 3xxx", "Strana 4xxx"}));
  EXPECT_EQ(Document->Groups().Items(2)->Pages().Count(), 0);
  EXPECT_EQ(Document->Groups().Items(3)->Pages().Count(), 0);
  EXPECT_TRUE(Document->Groups().Items(0)->Expanded());
  EXPECT_FALSE(Document->Groups().Items(1)->Expanded());
  EXPECT_EQ(Document->ActiveGroup(), 0);
  EXPECT_EQ(Document->ActivePage(), 0);
  EXPECT_EQ(Document->LastFileTick(), 4242u);
  EXPECT_EQ(Document->Operation(), opNone);
  // The brackets frame everything the operation announces, and see Operation set.
  auto log = Listener.Take();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.front(), "Begin 1");
  EXPECT_EQ(log.back(), "End 1");
}

TEST_F(AppDocumentTest, NewDocumentReplacesTheContentAndAnnouncesEachRemoval) {
  Document->NewDocument();
  Document->SetActive(1, 2);
  Listener.Take();
  Document->NewDocument();
  auto log = Listener.Take();
  // The active item is cleared before the old groups go, and each old group goes from the front.
  EXPECT_EQ(log[1], "Active -1 -1");
  EXPECT_EQ(std::count(log.begin(), log.end(), "GroupDeleting 0"), 4);
  EXPECT_EQ(Document->Groups().Count(), 4);
}

TEST_F(AppDocumentTest, ActiveSettersAnnounceOnlyRealChanges) {
  Document->NewDocument();
  Document->SetActivePage(1);
  Listener.Take();

  Document->SetActiveGroup(2);  // page goes to -1 first, then the group: two announcements
  EXPECT_EQ(Listener.Take(), (Lines{"Active 2 -1", "Active 2 -1"}));
  Document->SetActiveGroup(2);
  EXPECT_TRUE(Listener.Take().empty());

  // A page on a collapsed group expands it before the announcement.
  Document->SetActiveGroup(1);
  Listener.Take();
  Document->SetActivePage(1);
  EXPECT_EQ(Listener.Take(), (Lines{"GroupExpanded Skupina 2", "Active 1 1"}));

  // SetActive announces once and does not expand.
  ASSERT_FALSE(Document->Groups().Items(3)->Expanded());
  Document->Groups().Items(3)->Pages().Add(std::make_unique<TZBDPage>());
  Listener.Take();
  Document->SetActive(3, 0);
  EXPECT_EQ(Listener.Take(), (Lines{"Active 3 0"}));
  EXPECT_FALSE(Document->Groups().Items(3)->Expanded());
  Document->SetActive(3, 0);
  EXPECT_TRUE(Listener.Take().empty());
}

TEST_F(AppDocumentTest, ForcingMakesAnUnchangedIndexAnnounce) {
  Document->NewDocument();
  Listener.Take();
  Document->ForceActivePage();
  Document->SetActivePage(0);
  Document->ForceActiveGroup();
  Document->SetActive(0, 0);
  EXPECT_EQ(Listener.Take(), (Lines{"Active 0 0", "Active 0 0"}));
}

TEST_F(AppDocumentTest, ActiveObjectsFollowTheIndices) {
  Document->NewDocument();
  EXPECT_EQ(Document->ActivePageObject()->Name(), "Strana 1");
  Document->SetActive(1, -1);
  EXPECT_EQ(Document->ActiveGroupObject()->Name(), "Skupina 2");
  EXPECT_EQ(Document->ActivePageObject(), nullptr);
  Document->SetActive(-1, -1);
  EXPECT_EQ(Document->ActiveGroupObject(), nullptr);
}

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/zabo-doc-XXXXXX";
    Path = mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(Path); }
  std::string File(const std::string& name) const { return (fs::path(Path) / name).string(); }
  std::string Path;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(AppDocumentTest, TheReaderIsChosenByTheExactExtension) {
  TempDir dir;
  const std::string text = "Nakup\r\n=====\r\nchleba\r\n";
  struct Case {
    const char* name;
    bool readsAsText;
  } cases[] = {
      {"notes.txt", true}, {"notes.TXT", false}, {"notes.txt.zbd", false}, {"notes", false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.File(c.name);
    WriteFile(path, text);
    Document->SetFileName(path);
    if (c.readsAsText) {
      Document->LoadDocument();
      ASSERT_EQ(Document->Groups().Count(), 1);
      EXPECT_EQ(Document->Groups().Items(0)->Name(), "Nakup");
    } else {
      try {
        Document->LoadDocument();
        ADD_FAILURE() << "read as a native file";
      } catch (const EDocumentError& e) {
        EXPECT_EQ(e.Message(), "Soubor \"" + path + "\" má chybný formát nebo je poškozen.");
      }
    }
    EXPECT_EQ(Document->Operation(), opNone);
  }
}

TEST_F(AppDocumentTest, AFailedLoadStillClosesTheBracketsAndLeavesNothingActive) {
  TempDir dir;
  std::string path = dir.File("missing.zbd");
  Document->NewDocument();
  Listener.Take();
  Document->SetFileName(path);
  EXPECT_THROW(Document->LoadDocument(), Exception);
  auto log = Listener.Take();
  EXPECT_EQ(log.front(), "Begin 2");
  EXPECT_EQ(log.back(), "End 2");
  EXPECT_EQ(Document->Operation(), opNone);
  EXPECT_EQ(Document->ActiveGroup(), -1);
  EXPECT_EQ(Document->ActivePage(), -1);
  EXPECT_EQ(Document->Groups().Count(), 0);
  EXPECT_EQ(Document->FileName(), path);
}

TEST_F(AppDocumentTest, SaveAndLoadRoundTripTheNativeFileAndSetTheTick) {
  TempDir dir;
  Document->NewDocument();
  Document->Groups().Items(1)->SetTag(4);
  Document->Groups().Items(1)->Pages().Items(2)->SetText("a\r\nb");
  Document->SetActivePage(2);
  Document->SetActiveGroup(1);
  Document->SetActivePage(2);
  Document->SetFileName(dir.File("round.zbd"));
  Ticks.Now = 77;
  Listener.Take();
  Document->SaveDocument();
  EXPECT_EQ(Listener.Take(), (Lines{"Begin 3", "End 3"}));
  EXPECT_EQ(Document->LastFileTick(), 77u);

  TAppDocument reread(TServices{nullptr, &Clipboard, &Settings, &Ticks});
  reread.SetFileName(Document->FileName());
  reread.LoadDocument();
  EXPECT_EQ(Names(reread.Groups()), Names(Document->Groups()));
  EXPECT_EQ(reread.Groups().Items(1)->Tag(), 4);
  EXPECT_EQ(reread.Groups().Items(1)->Pages().Items(2)->Text(), "a\r\nb");
  EXPECT_EQ(reread.ActiveGroup(), 1);
  EXPECT_EQ(reread.ActivePage(), 2);
}

}  // namespace

// Someone else writing the file after we read or wrote it is noticed; our own saves are not.
TEST(DiskStamp, AFileChangedByAnotherProgramIsNoticed) {
  TNoListeners quiet;
  TTempDir dir;
  const std::string path = dir.Path("notes.zbd");
  TAppDocument document;
  document.NewDocument();
  document.SetFileName(path);
  EXPECT_FALSE(document.FileChangedOnDisk());  // nothing read or written yet
  document.SaveDocument();
  EXPECT_FALSE(document.FileChangedOnDisk());
  using namespace std::chrono_literals;
  // Another program's write: same size, newer time.
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + 5s);
  EXPECT_TRUE(document.FileChangedOnDisk());
  document.SaveDocument();
  EXPECT_FALSE(document.FileChangedOnDisk());
  // Another size, the time put back as it was.
  const auto time = std::filesystem::last_write_time(path);
  WriteBytes(path, ReadBytes(path) + "x");
  std::filesystem::last_write_time(path, time);
  EXPECT_TRUE(document.FileChangedOnDisk());
  // Reading it again makes it ours; a file that is gone is no longer anything to overwrite.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
  document.LoadDocument();
  EXPECT_FALSE(document.FileChangedOnDisk());
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + 5s);
  std::filesystem::remove(path);
  EXPECT_FALSE(document.FileChangedOnDisk());
  // A new document has no file to compare.
  document.SaveDocument();
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + 5s);
  document.NewDocument();
  EXPECT_FALSE(document.FileChangedOnDisk());
}
