/*
 * Tests the native document file: the exact bytes SaveDocument writes, reading them back through
 * LoadDocument, the order in which loading announces objects, and how damaged or cut files are
 * refused. A file holds a magic string and a version, the group count, each group followed by its
 * pages, and finally the active group and page indices; Example59 lays these out for one group.
 * The fixture writes bytes into a temporary directory and loads them, returning the error text, or
 * saves its document and reads the bytes back.
 */
#include <gtest/gtest.h>

#include "core/AppDocument.h"
#include "support/RecordingListener.h"
#include "support/TempFiles.h"

namespace {

// The first 12 bytes of a file: eight magic characters, then a 32-bit version that loading checks.
const std::string Header = std::string("KVFF0106") + Le32(65536);

// The document of one expanded group A (tag 2) holding page B with the text "x", caret after it.
const std::string Example59 = Header + Le32(1) +                       // one group
                              Byte(1) + "A" + Byte(1) + Byte(2) +      // name, expanded, tag
                              Le32(0) + Le32(0) + Le32(0) + Le32(1) +  // text, selection, pages
                              Byte(1) + "B" + Le32(1) + "x" + Le32(1) + Le32(0) +  // page B
                              Le32(0) + Le32(0);  // active group and page

class NativeFormat : public ::testing::Test {
 protected:
  std::string Path(const char* name = "doc.zbd") { return Dir.Path(name); }
  // Loads `bytes` from a file and returns the error text, or "" when it loads.
  std::string Load(const std::string& bytes, const char* name = "doc.zbd") {
    WriteBytes(Path(name), bytes);
    Document.SetFileName(Path(name));
    try {
      Document.LoadDocument();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  std::string Save() {
    Document.SetFileName(Path());
    Document.SaveDocument();
    return ReadBytes(Path());
  }
  std::string FormatMessage(const char* name = "doc.zbd") {
    return "Soubor \"" + Path(name) + "\" má chybný formát nebo je poškozen.";
  }
  TZBDGroup& AddGroup(const std::string& name) {
    auto group = std::make_unique<TZBDGroup>();
    group->SetName(name);
    Document.Groups().Add(std::move(group));
    // Add moves ownership into the list, so the new object is reached again through Items.
    return *Document.Groups().Items(Document.Groups().Count() - 1);
  }
  TZBDPage& AddPage(TZBDGroup& group, const std::string& name, const std::string& text) {
    auto page = std::make_unique<TZBDPage>();
    page->SetName(name);
    page->SetText(text);
    group.Pages().Add(std::move(page));
    return *group.Pages().Items(group.Pages().Count() - 1);
  }

  TTempDir Dir;
  TAppDocument Document;
};

TEST_F(NativeFormat, EmptyDocumentIs24Bytes) {
  // 12 header bytes, a zero group count, and -1 for the active group and page: 24 bytes.
  EXPECT_EQ(Save(), Header + Le32(0) + Le32(-1) + Le32(-1));
}

TEST_F(NativeFormat, ExampleDocumentIs59BytesAndReadsBack) {
  TZBDGroup& a = AddGroup("A");
  a.SetExpanded(true);
  a.SetTag(2);
  AddPage(a, "B", "x").SetSelStart(1);
  Document.SetActive(0, 0);
  const std::string bytes = Save();
  // 12 header + 4 count + 20 for A's fields and page count + 15 for page B + 8 active indices =
  // 59.
  ASSERT_EQ(bytes.size(), 59u);
  EXPECT_EQ(bytes, Example59);

  TAppDocument other;
  other.SetFileName(Path());
  other.LoadDocument();
  ASSERT_EQ(other.Groups().Count(), 1);
  const TZBDGroup& group = *other.Groups().Items(0);
  EXPECT_EQ(group.Name(), "A");
  EXPECT_TRUE(group.Expanded());
  EXPECT_EQ(group.Tag(), 2);
  ASSERT_EQ(group.Pages().Count(), 1);
  const TZBDPage& page = *group.Pages().Items(0);
  EXPECT_EQ(page.Name(), "B");
  EXPECT_EQ(page.Text(), "x");
  EXPECT_EQ(page.SelStart(), 1);
  EXPECT_EQ(page.SelLength(), 0);
  EXPECT_EQ(other.ActiveGroup(), 0);
  EXPECT_EQ(other.ActivePage(), 0);
}

TEST_F(NativeFormat, RoundTripKeepsEveryFieldAndBytes) {
  TZBDGroup& g1 = AddGroup(
      "Pr\xE1"
      "ce");
  g1.SetText("line 1\r\nline 2\r\n");
  g1.SetSelStart(3);
  g1.SetSelLength(4);
  g1.SetTag(5);
  g1.SetExpanded(true);  // loading expands the group of an active page
  AddPage(g1, "", "");
  // Text holding a NUL and a high byte, a negative selection length and empty names must all come
  // back unchanged.
  AddPage(g1, "second", std::string("bin\0ary\xFF", 8)).SetSelLength(-7);
  AddGroup("");
  Document.SetActive(0, 1);
  const std::string first = Save();

  TAppDocument other;
  other.SetFileName(Path());
  other.LoadDocument();
  const std::string copy = Dir.Path("copy.zbd");
  other.SetFileName(copy);
  other.SaveDocument();
  // Saving the loaded copy must reproduce the first file byte for byte.
  EXPECT_EQ(ReadBytes(copy), first);
  EXPECT_EQ(other.Groups().Items(0)->Pages().Items(1)->Text(), std::string("bin\0ary\xFF", 8));
}

TEST_F(NativeFormat, LongNamesAreCutTo255) {
  TZBDGroup& group = AddGroup(std::string(256, 'g'));
  AddPage(group, std::string(300, 'p'), "after");
  Document.SetActive(0, 0);
  Save();
  TAppDocument other;
  other.SetFileName(Path());
  other.LoadDocument();
  // A name's length is stored in one byte, so 256 and 300 characters come back as 255, and the
  // page text that follows the cut name still reads correctly.
  EXPECT_EQ(other.Groups().Items(0)->Name(), std::string(255, 'g'));
  EXPECT_EQ(other.Groups().Items(0)->Pages().Items(0)->Name(), std::string(255, 'p'));
  EXPECT_EQ(other.Groups().Items(0)->Pages().Items(0)->Text(), "after");
  EXPECT_EQ(other.ActivePage(), 0);
}

TEST_F(NativeFormat, AnyNonZeroExpandedByteReadsAsExpandedAndIsWrittenAsOne) {
  std::string bytes = Example59;
  bytes[18] = 7;  // the expanded byte of group A
  ASSERT_EQ(Load(bytes), "");
  EXPECT_TRUE(Document.Groups().Items(0)->Expanded());
  // The stored 7 is written back as 1, so the saved file equals Example59 again.
  EXPECT_EQ(Save(), Example59);
}

TEST_F(NativeFormat, ReadingAnnouncesEachGroupBeforeItsFieldsAndEachPageWithItsFields) {
  WriteBytes(Path(), Example59);
  TRecordingListener listener;
  listener.InstallAsDefault();
  TAppDocument document;
  document.SetFileName(Path());
  document.LoadDocument();
  // The group is announced before its fields are set, while B's fields are set before B is
  // inserted; zero and empty values log nothing. The active group is set before the active page.
  const std::vector<std::string> expected = {"Begin 2",         "GroupInserted 0", "GroupName A",
                                             "GroupExpanded A", "GroupTag A",      "PageName B",
                                             "PageText B",      "PageSelStart B",  "PageInserted 0",
                                             "Active 0 -1",     "Active 0 0",      "End 2"};
  EXPECT_EQ(listener.Log, expected);
}

TEST_F(NativeFormat, DamagedFilesAreRefusedWithTheirMessage) {
  const std::string body = Example59.substr(12);
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  const std::string readBeyond = "Read beyond end of file";
  // A short read gives the stream's read-beyond error, a wrong magic or a negative length gives
  // the format message, and a different version value gives the version message. A huge but
  // non-negative length reads beyond the end.
  const Case cases[] = {
      {"shorter than the magic", "KVFF01", readBeyond},
      {"empty", "", readBeyond},
      {"the earlier program's magic", "KVFF0104" + Le32(65536) + body, FormatMessage()},
      {"plain text", "Hello, this is not a document\r\n", FormatMessage()},
      {"another version", "KVFF0106" + Le32(65537) + body,
       "Soubor \"" + Path() + "\" má chybné číslo verze."},
      {"negative text length", Header + Le32(1) + Byte(1) + "A" + Byte(1) + Byte(0) + Le32(-5),
       FormatMessage()},
      {"text longer than the file",
       Header + Le32(1) + Byte(0) + Byte(1) + Byte(0) + Le32(2000000000), readBeyond},
      {"name longer than the file", Header + Le32(1) + Byte(200) + "abc", readBeyond},
      {"cut before the active page", Example59.substr(0, 55), readBeyond},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.bytes), c.message) << c.what;
}

TEST_F(NativeFormat, FailedLoadKeepsWhatWasCompleteAndActivatesNothing) {
  // Two groups; the file ends inside the second page of the second group.
  TZBDGroup& first = AddGroup("one");
  AddPage(first, "p1", "text");
  TZBDGroup& second = AddGroup("two");
  AddPage(second, "p2", "text");
  AddPage(second, "p3", "a longer text");
  Document.SetActive(1, 1);
  const std::string full = Save();
  // Drops the 8 index bytes, p3's selection length and start (4 + 4) and the last 5 of its 13 text
  // bytes, so the file ends inside p3's text.
  const std::string cut = full.substr(0, full.size() - 8 - 4 - 4 - 5);

  EXPECT_EQ(Load(cut), "Read beyond end of file");
  ASSERT_EQ(Document.Groups().Count(), 2);
  EXPECT_EQ(Document.Groups().Items(1)->Name(), "two");
  ASSERT_EQ(Document.Groups().Items(1)->Pages().Count(), 1);  // the cut page is not added
  // After the failure no group or page is active and Operation is opNone.
  EXPECT_EQ(Document.ActiveGroup(), -1);
  EXPECT_EQ(Document.ActivePage(), -1);
  EXPECT_EQ(Document.Operation(), opNone);
}

// Stored indices outside the lists are not applied.
TEST_F(NativeFormat, StoredActiveIndicesAreCheckedAgainstTheLists) {
  struct Case {
    std::int32_t storedGroup, storedPage, group, page;
  };
  // A group outside the list, or a page index with group -1, clears both; a page outside a valid
  // group's pages clears only the page, so (0, 7) gives (0, -1).
  const Case cases[] = {
      {0, 0, 0, 0},     {0, -1, 0, -1},
      {-1, -1, -1, -1}, {5, 0, -1, -1},
      {1, 0, -1, -1},   {-1, 0, -1, -1},
      {0, 1, 0, -1},    {0, 7, 0, -1},
      {0, -5, 0, -1},   {INT32_MAX, INT32_MAX, -1, -1},
  };
  for (const Case& c : cases) {
    // The first 51 bytes run through page B (count at 12, group A from 16, page from 36), so each
    // case replaces only the two stored indices.
    std::string bytes = Example59.substr(0, 51) + Le32(c.storedGroup) + Le32(c.storedPage);
    ASSERT_EQ(Load(bytes), "");
    EXPECT_EQ(Document.ActiveGroup(), c.group) << c.storedGroup << "," << c.storedPage;
    EXPECT_EQ(Document.ActivePage(), c.page) << c.storedGroup << "," << c.storedPage;
  }
}

TEST_F(NativeFormat, ExtensionChoosesTheReader) {
  // Capital letters are not ".txt": the native reader refuses a text file so named.
  const std::string text = "Title\r\n=====\r\nbody\r\n";
  EXPECT_EQ(Load(text, "notes.TXT"), FormatMessage("notes.TXT"));
  EXPECT_EQ(Load(text, "notes.txt"), "");
  EXPECT_EQ(Document.Groups().Items(0)->Name(), "Title");
  // A name with no extension also goes to the native reader.
  EXPECT_EQ(Load(Example59, "no-extension"), "");
  EXPECT_EQ(Document.Groups().Count(), 1);
}

}  // namespace
