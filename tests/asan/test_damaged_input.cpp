// Every reader fed cut and corrupted input, built with the sanitizers: each block is refused
// with the reader's own error (or read, when a corruption happens to stay valid), and nothing
// touches memory it should not.
#include <gtest/gtest.h>

#include "core/AppDocument.h"
#include "core/ExtendedMemoryStream.h"
#include "support/TempFiles.h"

namespace {

std::unique_ptr<TZBDGroup> MakeGroup(const std::string& name, int pages) {
  auto group = std::make_unique<TZBDGroup>();
  group->SetName(name);
  group->SetExpanded(true);
  group->SetTag(1);
  group->SetText("group text\r\nsecond line");
  for (int p = 0; p < pages; ++p) {
    auto page = std::make_unique<TZBDPage>();
    page->SetName("page " + std::to_string(p));
    page->SetText(std::string(static_cast<std::size_t>(p) * 3, 'x'));
    page->SetSelStart(p);
    group->Pages().Add(std::move(page));
  }
  return group;
}

// A valid file of each kind, made by the writers.
std::string ValidFile(const TTempDir& dir, const char* name) {
  TAppDocument document;
  document.Groups().Add(MakeGroup("first", 2));
  document.Groups().Add(MakeGroup("second", 3));
  document.SetActive(1, 2);
  document.SetFileName(dir.Path(name));
  document.SaveDocument();
  return ReadBytes(dir.Path(name));
}

enum class TOutcome { Loaded, Refused, Other };

TOutcome LoadFrom(const TTempDir& dir, const char* name, const std::string& bytes,
                  std::string& message) {
  WriteBytes(dir.Path(name), bytes);
  TAppDocument document;
  document.SetFileName(dir.Path(name));
  try {
    document.LoadDocument();
    message.clear();
    return TOutcome::Loaded;
  } catch (const EInOutError& e) {
    message = e.what();
  } catch (const EDocumentError& e) {
    message = e.what();
  } catch (const std::exception& e) {
    message = e.what();
    return TOutcome::Other;
  }
  // Whatever was read stays consistent: every index matches its position.
  for (std::int32_t g = 0; g < document.Groups().Count(); ++g) {
    if (document.Groups().Items(g)->Index() != g) return TOutcome::Other;
  }
  if (document.ActiveGroup() != -1) return TOutcome::Other;
  return TOutcome::Refused;
}

std::vector<std::string> Corruptions(const std::string& valid) {
  std::vector<std::string> variants;
  for (std::size_t at = 0; at < valid.size(); ++at) {
    for (unsigned char value : {0x00, 0x7F, 0x80, 0xFF}) {
      std::string v = valid;
      v[at] = static_cast<char>(value);
      variants.push_back(v);
    }
  }
  return variants;
}

TEST(DamagedInput, NativeFileCutAtEveryLength) {
  TTempDir dir;
  const std::string valid = ValidFile(dir, "valid.zbd");
  for (std::size_t n = 0; n < valid.size(); ++n) {
    std::string message;
    ASSERT_EQ(LoadFrom(dir, "cut.zbd", valid.substr(0, n), message), TOutcome::Refused) << n;
    EXPECT_EQ(message, "Read beyond end of file") << n;
  }
}

TEST(DamagedInput, CvdFileCutAtEveryLength) {
  TTempDir dir;
  const std::string valid = ValidFile(dir, "valid.cvd");
  // The end mark is never read: only cuts before it fail.
  for (std::size_t n = 0; n + 4 < valid.size(); ++n) {
    std::string message;
    ASSERT_EQ(LoadFrom(dir, "cut.cvd", valid.substr(0, n), message), TOutcome::Refused) << n;
    EXPECT_EQ(message, "Read beyond end of file") << n;
  }
}

TEST(DamagedInput, CorruptedFilesNeverCrash) {
  TTempDir dir;
  for (const char* name : {"c.zbd", "c.cvd"}) {
    for (const std::string& bytes : Corruptions(ValidFile(dir, name))) {
      std::string message;
      TOutcome outcome = LoadFrom(dir, name, bytes, message);
      ASSERT_NE(outcome, TOutcome::Other) << name << ": " << message;
    }
  }
}

TEST(DamagedInput, TextReaderTakesAnyBytes) {
  TTempDir dir;
  const std::string valid = ValidFile(dir, "valid.txt");
  for (std::size_t n = 0; n <= valid.size(); ++n) {
    std::string message;
    ASSERT_EQ(LoadFrom(dir, "cut.txt", valid.substr(0, n), message), TOutcome::Loaded) << n;
  }
}

// Records: cut or corrupted, either read whole or refused whole.
TEST(DamagedInput, RecordsCutOrCorrupted) {
  TExtendedMemoryStream stream;
  MakeGroup("clip", 3)->WriteToStream(stream);
  const std::string group = stream.Data();
  std::vector<std::string> blocks = Corruptions(group);
  for (std::size_t n = 0; n < group.size(); ++n) blocks.push_back(group.substr(0, n));
  for (const std::string& block : blocks) {
    for (bool asGroup : {true, false}) {
      TExtendedMemoryStream in;
      in.SetData(block);
      TZBDGroup targetGroup;
      TZBDPage targetPage;
      try {
        if (asGroup)
          targetGroup.ReadFromStream(in);
        else
          targetPage.ReadFromStream(in);
      } catch (const EStreamError&) {
        ASSERT_EQ(targetGroup.Pages().Count(), 0);
        ASSERT_EQ(targetGroup.Name(), "");
        ASSERT_EQ(targetPage.Name(), "");
        ASSERT_EQ(targetPage.Text(), "");
      }
      ASSERT_LE(in.Position(), block.size());
    }
  }
}

}  // namespace
