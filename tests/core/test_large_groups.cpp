// The group commands on a group of many pages, through the document and its history: the
// listener hears the pages go and come in the described order, and every command and its undo
// leave each list in order and numbered.
#include <functional>

#include "undo/UndoTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Only the insertions and deletions of a log, in order.
Lines ListNotifications(const Lines& log) {
  Lines out;
  for (const std::string& line : log)
    if (line.find("Deleting ") != std::string::npos || line.find("Inserted ") != std::string::npos)
      out.push_back(line);
  return out;
}

Lines Repeated(const std::string& line, int count) {
  return Lines(static_cast<std::size_t>(count), line);
}

class LargeGroupTest : public UndoTest {
 protected:
  static constexpr int PageCount = 700;

  void SetUp() override {
    TGroupSpec big{"Big"};
    for (int p = 0; p < PageCount; ++p)
      big.Pages.push_back({"P" + std::to_string(p), "text " + std::to_string(p)});
    Build({TGroupSpec{"A", {{"a", ""}}}, big, TGroupSpec{"C", {{"c", ""}}}});
    Settings.SetBool("ConfirmFolderDeletion", false);
    BigGroup = DumpGroup(Group(1));
    Start = DumpContent(*Doc);
    Activate(1, -1);
    Doc->CopyGroup();  // what the paste takes
    Doc->ClearUndo();
    Listener.Take();
  }

  std::string BigGroup;
  std::string Start;
};

TEST_F(LargeGroupTest, DeletionAnnouncesEveryPageAtTheFrontAndUndoBringsThemBackInOrder) {
  Doc->DeleteGroup();
  Lines deleted = Repeated("PageDeleting 0", PageCount);
  deleted.push_back("GroupDeleting 1");
  EXPECT_EQ(ListNotifications(Listener.Take()), deleted);
  ExpectModelInvariants(*Doc);

  Doc->Undo();
  Lines inserted = {"GroupInserted 1"};
  for (int p = 0; p < PageCount; ++p) inserted.push_back("PageInserted " + std::to_string(p));
  EXPECT_EQ(ListNotifications(Listener.Take()), inserted);
  EXPECT_EQ(DumpContent(*Doc), Start);
  ExpectModelInvariants(*Doc);
}

TEST_F(LargeGroupTest, EveryGroupCommandAndItsUndoKeepTheListsInOrder) {
  struct Case {
    const char* name;
    std::function<void(TAppDocument&)> command;
    std::string groupsAfter;
  };
  const Case cases[] = {
      {"delete", [](TAppDocument& d) { d.DeleteGroup(); }, "A C"},
      {"cut", [](TAppDocument& d) { d.CutGroup(); }, "A C"},
      {"paste", [](TAppDocument& d) { d.PasteGroup(); }, "A Big Big C"},
      {"drag below the last", [](TAppDocument& d) { d.DragGroup(2, false); }, "A C Big"},
      {"duplicate onto the first", [](TAppDocument& d) { d.DragGroup(0, true); }, "A Big Big C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.command(*Doc);
    EXPECT_EQ(GroupNames(), c.groupsAfter);
    ExpectModelInvariants(*Doc);
    for (std::int32_t g = 0; g < Doc->Groups().Count(); ++g) {
      if (Group(g).Name() == "Big") {
        EXPECT_EQ(DumpGroup(Group(g)), BigGroup) << "group " << g;
      }
    }
    Doc->Undo();
    EXPECT_EQ(DumpContent(*Doc), Start);
    ExpectModelInvariants(*Doc);
    Doc->ClearRedo();
    Activate(1, -1);
  }
}

}  // namespace
