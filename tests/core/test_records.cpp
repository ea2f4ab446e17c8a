/*
 * Tests page and group records on their own, written and read through a TExtendedMemoryStream. The
 * group record is the same bytes a native file holds for that group. Reading a group appends its
 * pages behind any already there, while a cut or damaged record throws EStreamError, leaving the
 * target unchanged and announcing nothing. The memory stream's plain reads and writes, and the
 * clipboard helpers that carry a whole stream under one format, are checked too.
 */
#include <gtest/gtest.h>

#include "core/AppDocument.h"
#include "core/ExtendedMemoryStream.h"
#include "core/Services.h"
#include "support/RecordingListener.h"
#include "support/TempFiles.h"

namespace {

std::string PageRecordBytes(const TZBDPage& page) {
  TExtendedMemoryStream stream;
  page.WriteToStream(stream);
  return stream.Data();
}

std::string GroupRecordBytes(const TZBDGroup& group) {
  TExtendedMemoryStream stream;
  group.WriteToStream(stream);
  return stream.Data();
}

// Every field of the group and its three pages is set away from its default, so each one is
// written and announced.
std::unique_ptr<TZBDGroup> SampleGroup() {
  auto group = std::make_unique<TZBDGroup>();
  group->SetName("Skupina");
  group->SetExpanded(true);
  group->SetTag(3);
  group->SetText("group text\r\n");
  group->SetSelStart(2);
  group->SetSelLength(5);
  for (const char* name : {"one", "two", "three"}) {
    auto page = std::make_unique<TZBDPage>();
    page->SetName(name);
    page->SetText(std::string("text of ") + name);
    page->SetSelStart(1);
    page->SetSelLength(2);
    group->Pages().Add(std::move(page));
  }
  return group;
}

TEST(PageRecord, SingleLetterPageIs14Bytes) {
  TZBDPage page;
  page.SetName("A");
  // Name length byte, name, text length, selection start and length: 1 + 1 + 4 + 4 + 4 = 14.
  EXPECT_EQ(PageRecordBytes(page), Byte(1) + "A" + Le32(0) + Le32(0) + Le32(0));
}

TEST(PageRecord, RoundTripKeepsEveryFieldAndCutsLongNames) {
  TZBDPage page;
  page.SetName(std::string(256, 'n'));
  page.SetText(std::string("a\r\nb\0c", 6));
  page.SetSelStart(4);
  page.SetSelLength(-1);
  TExtendedMemoryStream stream;
  page.WriteToStream(stream);
  // Rewinds before reading back what was just written.
  stream.SetPosition(0);
  TZBDPage copy;
  copy.ReadFromStream(stream);
  EXPECT_EQ(copy.Name(), std::string(255, 'n'));
  EXPECT_EQ(copy.Text(), page.Text());
  EXPECT_EQ(copy.SelStart(), 4);
  EXPECT_EQ(copy.SelLength(), -1);
  // The read takes exactly the bytes written, with the name already cut to 255 when written.
  EXPECT_EQ(stream.Remaining(), 0u);
}

// The clipboard record is byte for byte the group record of a native file.
TEST(GroupRecord, SameBytesAsInTheNativeFile) {
  TTempDir dir;
  TAppDocument document;
  document.Groups().Add(SampleGroup());
  document.SetFileName(dir.Path("g.zbd"));
  document.SaveDocument();
  const std::string file = ReadBytes(dir.Path("g.zbd"));
  const std::string record = GroupRecordBytes(*document.Groups().Items(0));
  // Skips 16 bytes (12 header, 4 group count) and the 8 trailing bytes of active indices; what
  // remains is the group record.
  EXPECT_EQ(file.substr(16, file.size() - 16 - 8), record);
}

TEST(GroupRecord, ReadAppendsPagesAfterTheOnesThereAndAnnouncesInOrder) {
  const std::string record = GroupRecordBytes(*SampleGroup());
  TRecordingListener listener;
  listener.InstallAsDefault();
  TZBDGroup target;
  auto existing = std::make_unique<TZBDPage>();
  existing->SetName("existing");
  target.Pages().Add(std::move(existing));
  listener.Log.clear();

  TExtendedMemoryStream stream;
  stream.SetData(record + "trailing bytes are fine");
  target.ReadFromStream(stream);

  // Reading stops at the record's end and leaves the trailing bytes unread.
  EXPECT_EQ(stream.Position(), record.size());
  // The first 34 bytes are the group's fields before its page count: 8 for "Skupina" with its
  // length, 1 expanded, 1 tag, 4 + 12 for the text, 4 + 4 for the selection.
  EXPECT_EQ(GroupRecordBytes(target).substr(0, 34), record.substr(0, 34));  // the group's fields
  ASSERT_EQ(target.Pages().Count(), 4);
  EXPECT_EQ(target.Pages().Items(0)->Name(), "existing");
  EXPECT_EQ(target.Pages().Items(3)->Name(), "three");
  EXPECT_EQ(target.Pages().Items(3)->Text(), "text of three");
  EXPECT_EQ(target.Pages().Items(3)->SelLength(), 2);
  const std::vector<std::string> head = {
      "GroupName Skupina",     "GroupExpanded Skupina",  "GroupTag Skupina", "GroupText Skupina",
      "GroupSelStart Skupina", "GroupSelLength Skupina", "PageInserted 1",   "PageName one"};
  ASSERT_GE(listener.Log.size(), head.size());
  // The group's fields are announced in record order, then each page is inserted behind "existing"
  // before its name is set.
  EXPECT_EQ(std::vector<std::string>(listener.Log.begin(), listener.Log.begin() + 8), head);
}

// A block that ends early or holds impossible values is refused whole: the object is untouched
// and nobody hears anything.
TEST(Records, IncompleteOrDamagedRecordsChangeNothing) {
  const std::string group = GroupRecordBytes(*SampleGroup());
  TZBDPage sample;
  sample.SetName("page");
  sample.SetText("some text");
  const std::string page = PageRecordBytes(sample);

  std::vector<std::pair<std::string, bool>> blocks;  // bytes, is a group record
  // Every proper prefix of both records, from the empty block up, must be refused.
  for (std::size_t n = 0; n < group.size(); ++n) blocks.push_back({group.substr(0, n), true});
  for (std::size_t n = 0; n < page.size(); ++n) blocks.push_back({page.substr(0, n), false});
  // A 16-byte group "G" with empty text and zero selection, after which the page count would
  // follow.
  const std::string header = Byte(1) + "G" + Byte(1) + Byte(0) + Le32(0) + Le32(0) + Le32(0);
  blocks.push_back({header + Le32(-1), true});                             // negative page count
  blocks.push_back({header + Le32(1000000) + page, true});                 // more pages than bytes
  blocks.push_back({Byte(1) + "G" + Byte(1) + Byte(0) + Le32(-3), true});  // negative text length
  blocks.push_back({Byte(1) + "P" + Le32(INT32_MAX) + "abc", false});      // text beyond the block

  TRecordingListener listener;
  listener.InstallAsDefault();
  for (const auto& [bytes, isGroup] : blocks) {
    TZBDGroup targetGroup;
    TZBDPage targetPage;
    listener.Log.clear();
    TExtendedMemoryStream stream;
    stream.SetData(bytes);
    if (isGroup) {
      EXPECT_THROW(targetGroup.ReadFromStream(stream), EStreamError) << bytes.size();
      EXPECT_EQ(targetGroup.Name(), "");
      EXPECT_EQ(targetGroup.Pages().Count(), 0);
    } else {
      EXPECT_THROW(targetPage.ReadFromStream(stream), EStreamError) << bytes.size();
      EXPECT_EQ(targetPage.Name(), "");
    }
    EXPECT_TRUE(listener.Log.empty()) << bytes.size();
  }
}

TEST(MemoryStream, PlainReadsAtTheEndTransferWhatIsThere) {
  TExtendedMemoryStream stream;
  stream.SetData(std::string("\x01\x02", 2));
  EXPECT_EQ(stream.ReadInteger(), 0x0201);  // the missing bytes read as zeros
  // At the end a byte reads as 0 and a string as empty; from position 1 only the one remaining
  // byte comes back.
  EXPECT_EQ(stream.ReadByte(), 0);
  EXPECT_EQ(stream.ReadString(5), "");
  stream.SetPosition(1);
  EXPECT_EQ(stream.ReadString(5), "\x02");
}

TEST(MemoryStream, WritesOverwriteAtThePositionAndFillGapsWithZeros) {
  TExtendedMemoryStream stream;
  stream.WriteString("abcdef");
  stream.SetPosition(2);
  stream.WriteByte('X');
  stream.SetPosition(8);
  stream.WriteInteger(0x01020304);
  // 'X' overwrites 'c' at 2; writing at 8, past the 6 bytes, fills 6 and 7 with zeros, and the
  // integer goes low byte first.
  EXPECT_EQ(stream.Data(), std::string("abXdef\0\0\x04\x03\x02\x01", 12));
  EXPECT_EQ(stream.Position(), 12u);
}

TEST(Clipboard, RecordsTravelWholeAndTheLastOneWins) {
  TMemoryClipboard clipboard;
  TZBDPage page;
  page.SetName("A");
  TExtendedMemoryStream pageStream;
  page.WriteToStream(pageStream);
  pageStream.SetPosition(5);  // the whole content travels, whatever the position
  PutStreamOnClipboard(clipboard, pageStream, PageClipboardFormat);
  EXPECT_TRUE(clipboard.HasFormat(PageClipboardFormat));
  EXPECT_EQ(clipboard.Block(PageClipboardFormat), pageStream.Data());

  TExtendedMemoryStream groupStream;
  SampleGroup()->WriteToStream(groupStream);
  PutStreamOnClipboard(clipboard, groupStream, GroupClipboardFormat);
  // Putting a second format drops the first.
  EXPECT_FALSE(clipboard.HasFormat(PageClipboardFormat));
  ASSERT_TRUE(clipboard.HasFormat(GroupClipboardFormat));

  TExtendedMemoryStream received;
  received.WriteString("old");
  GetStreamFromClipboard(clipboard, received, GroupClipboardFormat);
  // The old content is replaced and the position left at 0, ready for the group to be read.
  EXPECT_EQ(received.Position(), 0u);
  TZBDGroup pasted;
  pasted.ReadFromStream(received);
  EXPECT_EQ(GroupRecordBytes(pasted), groupStream.Data());
}

}  // namespace
