// The page and group transactions: the document, the active item and the clipboard after
// perform, undo and redo; confirmations; refusals; and what the listener hears.
#include <functional>

#include "UndoTestSupport.h"
#include "core/ExtendedMemoryStream.h"
#include "undo/Tr_PagesGroups.h"

namespace {

using Lines = std::vector<std::string>;
using Place = std::pair<std::int32_t, std::int32_t>;
// The names that NewPage and NewGroup give the items they add. They are single-byte text in the
// code page named beside them and are compared byte for byte.
const std::string NewPageName = "Nov\xE1 str\xE1nka";  // CP1250
const std::string NewGroupName = "Nov\xE1 skupina";    // CP1250

// Page deletion asks nothing unless a test turns the setting back on. This SetUp builds no
// content, so each test builds its own.
class PageGroupTest : public UndoTest {
 protected:
  void SetUp() override { Settings.SetBool("ConfirmPageDeletion", false); }
  // Groups named by the letters of Names, each with the pages of the matching entry.
  void BuildGroups(const std::string& names, const std::vector<std::string>& pages = {}) {
    // Page texts are the letter plus "-text", so page B reads "B-text". Groups beyond the entries
    // in pages get no pages.
    std::vector<TGroupSpec> groups;
    for (std::size_t i = 0; i < names.size(); ++i) {
      TGroupSpec group{std::string(1, names[i]), {}};
      if (i < pages.size())
        for (char c : pages[i])
          group.Pages.push_back({std::string(1, c), std::string(1, c) + "-text"});
      groups.push_back(group);
    }
    Build(groups);
  }
  // Runs one step and checks the page order of group 0, the group order and the active item.
  void ExpectAfter(const std::function<void()>& step, const std::string& pages,
                   const std::string& groups, Place active, const std::string& what) {
    // The checks run after the step. ExpectModelInvariants then confirms that indices, ownership
    // and the active item still agree.
    step();
    EXPECT_EQ(PageNames(0), pages) << what;
    EXPECT_EQ(GroupNames(), groups) << what;
    EXPECT_EQ(Active(), active) << what;
    ExpectModelInvariants(*Doc);
  }
};

// A drag from Source onto Target, the order after it, and where the dragged item landed.
struct TDragCase {
  // Source is the page or group made active before the drag. Target is an index in the original
  // numbering, and for pages -1 means the group node.
  std::int32_t Source, Target;
  bool Duplicate;
  std::string Order;
  // Landed is where the dragged item, or its copy, sits afterwards; it is also the active item.
  std::int32_t Landed;
};

TEST_F(PageGroupTest, DraggingPagesWithinAGroup) {
  // A dropped page lands just after its target. For example, A onto C removes A to give B C D,
  // then inserts A after C at index 2.
  const TDragCase cases[] = {
      {0, 2, false, "B C A D", 2},   // A onto C
      {3, 1, false, "A B D C", 2},   // D onto B
      {3, -1, false, "D A B C", 0},  // D onto the group node
      {1, 2, true, "A B C B D", 3},  // B duplicated onto C
      {0, 3, false, "B C D A", 3},   // A onto the last page
  };
  // Each case rebuilds four pages and checks perform, undo and redo. Undo makes the source page
  // active again.
  for (const TDragCase& c : cases) {
    BuildPages("ABCD");
    Activate(0, c.Source);
    const std::string what =
        "page " + std::to_string(c.Source) + " onto " + std::to_string(c.Target);
    // The active page is the one dragged, and group 0 is the destination group.
    ExpectAfter([&] { Doc->DragPage(0, c.Target, c.Duplicate); }, c.Order, "G", {0, c.Landed},
                what);
    ExpectAfter([&] { Doc->Undo(); }, "A B C D", "G", {0, c.Source}, what);
    ExpectAfter([&] { Doc->Redo(); }, c.Order, "G", {0, c.Landed}, what);
  }
}

TEST_F(PageGroupTest, MovingTheOnlyPageToAnotherGroupCollapsesItsGroupUntilUndone) {
  for (bool expanded : {true, false}) {
    // G holds only X, and H holds Y and Z.
    Build({{"G", {{"X", ""}}, expanded}, {"H", {{"Y", ""}, {"Z", ""}}}});
    Activate(0, 0);
    // Dropping on group H's node puts X first in H and makes it active.
    Doc->DragPage(1, -1, false);
    EXPECT_EQ(PageNames(0), "");
    EXPECT_EQ(PageNames(1), "X Y Z");
    // The emptied group is collapsed whatever its state was, and undo gives back its former state.
    EXPECT_FALSE(Group(0).Expanded());
    EXPECT_EQ(Active(), Place(1, 0));
    Doc->Undo();
    EXPECT_EQ(PageNames(0), "X");
    EXPECT_EQ(PageNames(1), "Y Z");
    EXPECT_EQ(Group(0).Expanded(), expanded);
    EXPECT_EQ(Active(), Place(0, 0));
  }
}

// A drop on a place that does not exist, or a page moved onto itself, would lose the page
// halfway; such drags are refused whole.
TEST_F(PageGroupTest, ImpossibleDragsAreRefused) {
  // Page B is active in a group of three, so target 1 is the page itself. Only one group exists,
  // so groups 5 and 4 are out of range.
  const std::function<void()> drags[] = {
      [this] { Doc->DragPage(0, 1, false); },  // onto itself
      [this] { Doc->DragPage(5, 0, false); },  // no such group
      [this] { Doc->DragPage(0, 9, true); },   // no such page
      [this] { Doc->DragGroup(4, false); },
  };
  for (const auto& drag : drags) {
    BuildPages("ABC");
    Activate(0, 1);
    const std::string before = DumpContent(*Doc);
    drag();
    // Nothing changed and nothing was recorded.
    EXPECT_EQ(DumpContent(*Doc), before);
    EXPECT_FALSE(Doc->CanUndo());
  }
}

TEST_F(PageGroupTest, DraggingGroups) {
  // As with pages, a dropped group lands after its target. C onto A gives A C B D with C at index
  // 1, and a target of 3 puts a group last.
  const TDragCase cases[] = {
      {2, 0, false, "A C B D", 1},   // C onto A
      {0, 2, false, "B C A D", 2},   // A onto C
      {0, 3, false, "B C D A", 3},   // A below all groups
      {3, 3, false, "A B C D", 3},   // the last group below all: stays
      {1, 2, true, "A B C B D", 3},  // B duplicated onto C
  };
  for (const TDragCase& c : cases) {
    // Group B is collapsed, tagged 4 and has its own text and two pages. Comparing DumpGroup
    // therefore shows that a dragged or duplicated group keeps all of that.
    Build({{"A", {{"a1", "t"}}},
           {"B", {{"b1", "u"}, {"b2", ""}}, false, 4, "bt"},
           {"C", {}},
           {"D", {{"d1", ""}}}});
    Activate(c.Source, -1);
    const std::string before = DumpContent(*Doc);
    const std::string what =
        "group " + std::to_string(c.Source) + " onto " + std::to_string(c.Target);
    const std::string dragged = DumpGroup(Group(c.Source));
    Doc->DragGroup(c.Target, c.Duplicate);
    EXPECT_EQ(GroupNames(), c.Order) << what;
    // The moved group, or the copy in a duplicate, matches the original in every dumped field.
    EXPECT_EQ(DumpGroup(Group(c.Landed)), dragged) << what;
    EXPECT_EQ(Active(), Place(c.Landed, -1)) << what;
    ExpectModelInvariants(*Doc);
    Doc->Undo();
    // Undo restores the full content, selections included, and makes the source group active
    // again.
    EXPECT_EQ(DumpContent(*Doc), before) << what;
    EXPECT_EQ(Active(), Place(c.Source, -1)) << what;
    Doc->Redo();
    EXPECT_EQ(GroupNames(), c.Order) << what;
    EXPECT_EQ(Active(), Place(c.Landed, -1)) << what;
  }
}

TEST_F(PageGroupTest, DeletingAPageActivatesTheNextOne) {
  struct Case {
    std::string Pages;
    std::int32_t Deleted;
    std::string After;
    std::int32_t Active;
  };
  // Deleting page 2 of five activates the page that moves into index 2. Deleting the last page
  // activates the new last one. Deleting the only page activates the group node (-1).
  const Case cases[] = {
      {"ABCDE", 2, "A B D E", 2},  // the former fourth moves into the gap
      {"ABCDE", 4, "A B C D", 3},  // the new last
      {"A", 0, "", -1},            // the group itself
  };
  for (const Case& c : cases) {
    BuildPages(c.Pages);
    Activate(0, c.Deleted);
    const std::string before = PageNames(0);
    ExpectAfter([&] { Doc->DeletePage(); }, c.After, "G", {0, c.Active}, c.Pages);
    // Undo puts the page back and makes it active again.
    ExpectAfter([&] { Doc->Undo(); }, before, "G", {0, c.Deleted}, c.Pages);
    ExpectAfter([&] { Doc->Redo(); }, c.After, "G", {0, c.Active}, c.Pages);
  }
}

TEST_F(PageGroupTest, DeletingTheOnlyPageCollapsesAndUndoRestoresExpanded) {
  for (bool expanded : {true, false}) {
    // A group with one page, first expanded and then collapsed.
    Build({{"G", {{"A", ""}}, expanded}});
    Activate(0, 0);  // SetActive does not open the group
    Doc->DeletePage();
    // Deleting the last page collapses the group, and undo restores whichever state it had.
    EXPECT_FALSE(Group(0).Expanded());
    Doc->Undo();
    EXPECT_EQ(Group(0).Expanded(), expanded);
    EXPECT_EQ(PageNames(0), "A");
    Doc->Redo();
    EXPECT_FALSE(Group(0).Expanded());
  }
}

TEST_F(PageGroupTest, DeletionsAskFirstOnEveryPerformAndRedo) {
  struct Case {
    const char* Setting;
    std::function<void(TAppDocument&)> Delete;
    std::string Question;
    bool CountsPages;
  };
  const Case cases[] = {
      {"ConfirmPageDeletion", [](TAppDocument& d) { d.DeletePage(); },
       "Opravdu chcete smazat stránku \"Čára\"?", true},
      {"ConfirmFolderDeletion", [](TAppDocument& d) { d.DeleteGroup(); },
       "Opravdu chcete smazat skupinu \"Žlutá\"?", false},
  };
  for (const Case& c : cases) {
    // Group 0 holds two pages and group 1 none, so both the page count and the group count start
    // at 2. The names are single-byte text that the questions quote.
    Build({{"\x8Elut\xE1", {{"\xC8\xE1ra", ""}, {"B", ""}}}, {"H", {}}});
    Activate(0, 0);
    auto count = [&] { return c.CountsPages ? Group(0).Pages().Count() : Doc->Groups().Count(); };
    Settings.SetBool(c.Setting, true);
    Doc->RenameGroup("X");  // leaves a redo entry after the undo below
    Doc->Undo();
    Activate(0, 0);
    // Only questions asked from here on are counted.
    Prompts.Asked.clear();

    // No and Cancel both decline. The two deletions leave everything as it was, including the redo
    // entry.
    Prompts.Answers = {TMsgResult::No, TMsgResult::Cancel};
    c.Delete(*Doc);
    c.Delete(*Doc);
    EXPECT_EQ(count(), 2) << c.Setting;
    EXPECT_FALSE(Doc->CanUndo());
    EXPECT_TRUE(Doc->CanRedo()) << "a declined deletion keeps the redo list";
    ASSERT_EQ(Prompts.Asked.size(), 2u);
    // The question names the item and comes as a Yes/No box with a question icon.
    EXPECT_EQ(Prompts.Asked[0].Text, c.Question);
    EXPECT_EQ(Prompts.Asked[0].Caption, "Zabo");
    EXPECT_EQ(Prompts.Asked[0].Icon, TMsgIcon::Question);
    EXPECT_EQ(Prompts.Asked[0].Buttons, TMsgButtons::YesNo);

    // Yes deletes. Undo asks nothing. The first redo is declined and keeps its entry on the redo
    // list, and the second redo is accepted.
    Prompts.Answers = {TMsgResult::Yes, TMsgResult::No, TMsgResult::Yes};
    c.Delete(*Doc);
    EXPECT_EQ(count(), 1);
    Doc->Undo();
    Doc->Redo();  // asked again: No
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(Doc->RedoList().size(), 1u);
    Doc->Redo();  // Yes
    EXPECT_EQ(count(), 1);
    // Two declined questions, plus the perform, the first redo and the second redo, make five.
    EXPECT_EQ(Prompts.Asked.size(), 5u);

    Settings.SetBool(c.Setting, false);
    // With the setting off, the remaining page or group goes without a question, leaving zero.
    c.Delete(*Doc);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(Prompts.Asked.size(), 5u) << "no question with the setting off";
  }
}

TEST_F(PageGroupTest, MovesUpAndDownAndRefusalsAtTheEdges) {
  struct Case {
    const char* What;
    Place Start;
    std::function<void(TAppDocument&)> Move;
    std::string Pages, Groups;
    Place Moved;  // {-2, -2}: refused
  };
  const Place refused{-2, -2};
  // The group down case starts on a page and ends with the moved group's node active. An empty
  // Pages skips the page check.
  const Case cases[] = {
      {"page up", {0, 2}, [](TAppDocument& d) { d.MovePageUp(); }, "A C B D", "P Q R", {0, 1}},
      {"page down", {0, 1}, [](TAppDocument& d) { d.MovePageDown(); }, "A C B D", "P Q R", {0, 2}},
      {"first page up", {0, 0}, [](TAppDocument& d) { d.MovePageUp(); }, "", "", refused},
      {"last page down", {0, 3}, [](TAppDocument& d) { d.MovePageDown(); }, "", "", refused},
      {"group node down", {0, -1}, [](TAppDocument& d) { d.MovePageDown(); }, "", "", refused},
      {"group up", {2, -1}, [](TAppDocument& d) { d.MoveGroupUp(); }, "A B C D", "P R Q", {1, -1}},
      {"group down", {0, 1}, [](TAppDocument& d) { d.MoveGroupDown(); }, "", "Q P R", {1, -1}},
      {"first group up", {0, -1}, [](TAppDocument& d) { d.MoveGroupUp(); }, "", "", refused},
      {"last group down", {2, -1}, [](TAppDocument& d) { d.MoveGroupDown(); }, "", "", refused},
  };
  for (const Case& c : cases) {
    // Groups P, Q and R, with pages A to D in P.
    BuildGroups("PQR", {"ABCD"});
    Activate(c.Start.first, c.Start.second);
    const std::string before = DumpContent(*Doc);
    c.Move(*Doc);
    // A refused move leaves the content unchanged and records nothing.
    if (c.Moved == refused) {
      EXPECT_EQ(DumpContent(*Doc), before) << c.What;
      EXPECT_FALSE(Doc->CanUndo()) << c.What;
      continue;
    }
    EXPECT_EQ(GroupNames(), c.Groups) << c.What;
    if (!c.Pages.empty()) {
      EXPECT_EQ(PageNames(0), c.Pages) << c.What;
    }
    EXPECT_EQ(Active(), c.Moved) << c.What;
    Doc->Undo();
    EXPECT_EQ(DumpContent(*Doc), before) << c.What;
    // After undo only the active group is checked; the group down case started on a page.
    EXPECT_EQ(Active().first, c.Start.first) << c.What;
    Doc->Redo();
    EXPECT_EQ(GroupNames(), c.Groups) << c.What;
    EXPECT_EQ(Active(), c.Moved) << c.What;
  }
}

TEST_F(PageGroupTest, NewPageGoesAfterTheActivePageOrAtTheEnd) {
  struct Case {
    std::int32_t Page;
    std::string After;
    std::int32_t Landed;
  };
  const std::string n = NewPageName;
  // With the group node active the new page goes last, at index 2. With page A active it goes
  // right after A, at index 1.
  for (const Case& c : {Case{-1, "A B " + n, 2}, Case{0, "A " + n + " B", 1}}) {
    // The group starts collapsed, so the check below shows that NewPage expands it.
    Build({{"G", {{"A", ""}, {"B", ""}}, false}});
    Activate(0, c.Page);
    ExpectAfter([&] { Doc->NewPage(); }, c.After, "G", {0, c.Landed}, c.After);
    EXPECT_TRUE(Group(0).Expanded()) << "the new page is shown";
    // Undo returns to the former active item, either the group node or page A.
    ExpectAfter([&] { Doc->Undo(); }, "A B", "G", {0, c.Page}, c.After);
    ExpectAfter([&] { Doc->Redo(); }, c.After, "G", {0, c.Landed}, c.After);
  }
  // With nothing active, no page is added and no entry is recorded.
  Activate(-1, -1);
  const std::size_t entries = Doc->UndoList().size();
  Doc->NewPage();
  EXPECT_EQ(Doc->UndoList().size(), entries) << "no group, no new page";
}

TEST_F(PageGroupTest, NewGroupGoesAfterTheActiveGroupOrAtTheEnd) {
  const std::string n = NewGroupName;
  struct Case {
    Place Start;
    std::string After;
    std::int32_t Landed;
    Place AfterUndo;
  };
  // A new group is added after the active group, whether its node or one of its pages is active;
  // with nothing active it goes last. In the second case undo returns to the group node, not to
  // the page.
  for (const Case& c :
       {Case{{1, -1}, "P Q " + n + " R", 2, {1, -1}}, Case{{2, 0}, "P Q R " + n, 3, {2, -1}},
        Case{{-1, -1}, "P Q R " + n, 3, {-1, -1}}}) {
    // Groups P, Q and R, with one page A in R, so {2, 0} is a real page.
    BuildGroups("PQR", {"", "", "A"});
    Activate(c.Start.first, c.Start.second);
    Doc->NewGroup();
    EXPECT_EQ(GroupNames(), c.After);
    EXPECT_EQ(Active(), Place(c.Landed, -1));
    Doc->Undo();
    EXPECT_EQ(GroupNames(), "P Q R");
    EXPECT_EQ(Active(), c.AfterUndo);
    Doc->Redo();
    EXPECT_EQ(GroupNames(), c.After);
  }
}

TEST_F(PageGroupTest, RenamesAndColourAreUndoneOnTheirItem) {
  BuildGroups("PQ", {"AB"});
  Activate(0, 1);
  // Renames page B, then group Q, then tags group Q with colour 3: three entries.
  Doc->RenamePage("Nov\xFD");
  Activate(1, -1);
  Doc->RenameGroup("R");
  Doc->TagGroup(3);
  EXPECT_EQ(Page(0, 1).Name(), "Nov\xFD");
  EXPECT_EQ(GroupNames(), "P R");
  EXPECT_EQ(Group(1).Tag(), 3);

  // Page A is activated so the undos show they act on their own item, each making that item active
  // again.
  Activate(0, 0);
  Doc->Undo();
  EXPECT_EQ(Group(1).Tag(), 0);
  EXPECT_EQ(Active(), Place(1, -1));
  Doc->Undo();
  EXPECT_EQ(GroupNames(), "P Q");
  Doc->Undo();
  EXPECT_EQ(Page(0, 1).Name(), "B");
  EXPECT_EQ(Active(), Place(0, 1));

  Activate(1, -1);
  Doc->TagGroup(6);  // six colours, 0..5
  // An out-of-range tag is refused: nothing changes and no entry is recorded.
  EXPECT_EQ(Group(1).Tag(), 0);
  EXPECT_FALSE(Doc->CanUndo());
}

TEST_F(PageGroupTest, CutPageThenPasteGivesIndependentCopies) {
  BuildGroups("G", {"ABC"});
  // Page B gets a two-character selection from offset 1, which the paste must carry over.
  Page(0, 1).SetSelStart(1);
  Page(0, 1).SetSelLength(2);
  Activate(0, 1);
  // Cutting B places it on the clipboard and activates C, now at index 1.
  Doc->CutPage();
  EXPECT_TRUE(Clipboard.HasFormat(PageClipboardFormat));
  EXPECT_EQ(PageNames(0), "A C");
  EXPECT_EQ(Active(), Place(0, 1));
  Doc->Undo();
  EXPECT_EQ(PageNames(0), "A B C");
  EXPECT_TRUE(Clipboard.HasFormat(PageClipboardFormat)) << "undo keeps the clipboard";

  // Each paste goes after the active page and becomes active: first at index 2, then at index 3.
  Doc->PastePage();
  Doc->PastePage();
  EXPECT_EQ(PageNames(0), "A B B B C");
  EXPECT_EQ(Active(), Place(0, 3));
  TZBDPage& pasted = Page(0, 3);
  EXPECT_EQ(pasted.Text(), "B-text");
  EXPECT_EQ(pasted.SelStart(), 1);
  EXPECT_EQ(pasted.SelLength(), 2);
  // Renaming one pasted page changes only that page, so the copies share nothing.
  pasted.SetName("changed");
  EXPECT_EQ(PageNames(0), "A B B changed C");

  // Two undos remove both pastes and make B active again.
  Doc->Undo();
  Doc->Undo();
  EXPECT_EQ(PageNames(0), "A B C");
  EXPECT_EQ(Active(), Place(0, 1));
}

TEST_F(PageGroupTest, PasteTakesTheClipboardAtConstructionAndRedoInsertsTheSame) {
  BuildPages("AB");
  Activate(0, 0);
  // Copying A and pasting it gives A A B.
  Doc->CopyPage();
  Doc->PastePage();
  Activate(0, 2);
  Doc->CopyPage();  // the clipboard now holds B; the paste keeps A
  // These undo the copy of B, then the paste.
  Doc->Undo();
  Doc->Undo();
  Doc->Redo();
  // The redone paste inserts the same page as its first run, not the B now on the clipboard.
  EXPECT_EQ(PageNames(0), "A A B");
}

TEST_F(PageGroupTest, CutAndPastedGroupsKeepEverything) {
  // Q has two pages, is collapsed, tagged 3 and has its own text, plus a selection set below. All
  // of this is checked through DumpContent.
  Build({{"P", {{"p", ""}}}, {"Q", {{"X", "x text"}, {"Y", "y"}}, false, 3, "q text"}, {"R", {}}});
  Group(1).SetSelStart(2);
  Group(1).SetSelLength(3);
  Activate(1, -1);
  const std::string before = DumpContent(*Doc);
  // The cut activates R, which moves into index 1.
  Doc->CutGroup();
  EXPECT_TRUE(Clipboard.HasFormat(GroupClipboardFormat));
  EXPECT_EQ(GroupNames(), "P R");
  EXPECT_EQ(Active(), Place(1, -1));
  Doc->Undo();
  EXPECT_EQ(DumpContent(*Doc), before);
  EXPECT_EQ(Active(), Place(1, -1));

  Activate(2, -1);
  // The paste goes after the active R, at the end, and equals the cut group in every dumped field.
  Doc->PasteGroup();
  EXPECT_EQ(GroupNames(), "P Q R Q");
  EXPECT_EQ(Active(), Place(3, -1));
  EXPECT_EQ(DumpGroup(Group(3)), DumpGroup(Group(1)));
  Doc->Undo();
  EXPECT_EQ(DumpContent(*Doc), before);
  // Redo pastes the same record again.
  Doc->Redo();
  EXPECT_EQ(DumpGroup(Group(3)), DumpGroup(Group(1)));
}

TEST_F(PageGroupTest, CopyingAGroupIsRecordedWithoutMarkingTheDocumentModified) {
  BuildGroups("PQ", {"A"});
  Activate(1, -1);
  Doc->SetModified(false);
  // Copying records an entry whose description quotes the group's name, but Modified stays false.
  Doc->CopyGroup();
  EXPECT_EQ(Doc->UndoList().front()->GetDescription(), "Kopírování skupiny \"Q\"");
  EXPECT_FALSE(Doc->Modified());
  EXPECT_TRUE(Clipboard.HasFormat(GroupClipboardFormat));
  Activate(0, 0);
  // Undoing the copy makes Q active again and marks the document modified, without changing the
  // groups.
  Doc->Undo();
  EXPECT_EQ(Active(), Place(1, -1));
  EXPECT_TRUE(Doc->Modified());
  EXPECT_EQ(GroupNames(), "P Q");
}

// A block that another program placed under our format names, or one cut short, must not
// reach the document.
TEST_F(PageGroupTest, DamagedOrForeignRecordsAreNotPasted) {
  struct Case {
    const char* What;
    std::function<void(TMemoryClipboard&)> Fill;
  };
  // The cases run from an empty clipboard and plain text to blocks under the page and group
  // formats that are empty, shorter than their record, or claim more pages than the block holds.
  const Case cases[] = {
      {"nothing", [](TMemoryClipboard& c) { c.Clear(); }},
      {"plain text", [](TMemoryClipboard& c) { c.SetText("hello"); }},
      {"empty page block", [](TMemoryClipboard& c) { c.SetBlock(PageClipboardFormat, ""); }},
      {"page record cut short",
       [](TMemoryClipboard& c) {
         c.SetBlock(PageClipboardFormat, std::string("\x05"
                                                     "ab",
                                                     3));
       }},
      {"group record cut short",
       [](TMemoryClipboard& c) {
         c.SetBlock(GroupClipboardFormat, std::string("\x01Q\x01\x00", 4));
       }},
      {"group claiming many pages",
       [](TMemoryClipboard& c) {
         c.SetBlock(GroupClipboardFormat,
                    std::string("\x01Q\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                                "\xFF\xFF\xFF\x7F",
                                20));
       }},
  };
  for (const Case& c : cases) {
    // A rename/undo pair leaves a redo entry, so a rejected paste can be seen to keep it.
    BuildGroups("PQ", {"AB"});
    Activate(0, 0);
    Doc->RenamePage("x");
    Doc->Undo();
    Doc->SetModified(false);
    const std::string before = DumpContent(*Doc);
    c.Fill(Clipboard);
    Doc->PastePage();
    Doc->PasteGroup();
    // Neither paste changed anything, recorded anything, cleared the redo list or marked the
    // document.
    EXPECT_EQ(DumpContent(*Doc), before) << c.What;
    EXPECT_FALSE(Doc->CanUndo()) << c.What;
    EXPECT_TRUE(Doc->CanRedo()) << c.What;
    EXPECT_FALSE(Doc->Modified()) << c.What;
  }
}

TEST_F(PageGroupTest, NamesAndDescriptions) {
  Build({{"Skupina", {{"\xC8\xE1ra", ""}, {"B", ""}}}, {"H", {}}});
  Activate(0, 0);
  // Copying the page, then the group, then the page again leaves the page record on the clipboard
  // for the page paste transaction below.
  Doc->CopyPage();
  Doc->CopyGroup();  // the group record replaces the page record
  Doc->CopyPage();
  TAppDocument* d = Doc.get();
  struct Case {
    std::unique_ptr<TTransaction> T;
    std::string Name, Description;
  };
  std::vector<Case> cases;
  // When no description is given, the description must equal the name.
  auto add = [&](TTransaction* t, std::string name, std::string description = "") {
    if (description.empty()) description = name;
    cases.push_back({std::unique_ptr<TTransaction>(t), std::move(name), std::move(description)});
  };
  add(new TNewPageTransaction(d, 0, 0), "Nová stránka");
  add(new TRenamePageTransaction(d, 0, 0, "Nov\xFD"), "Přejmenování stránky",
      "Přejmenování stránky na \"Nový\"");
  add(new TDeletePageTransaction(d, 0, 0), "Vymazání stránky", "Vymazání stránky \"Čára\"");
  add(new TMovePageUpTransaction(d, 0, 0), "Posun stránky nahoru");
  add(new TMovePageDownTransaction(d, 0, 0), "Posun stránky dolů");
  add(new TDragPageTransaction(d, 0, 0, 0, 1, false), "Přetažení stránky",
      "Přetažení stránky \"Čára\"");
  add(new TDragPageTransaction(d, 0, 0, 0, 1, true), "Duplikace stránky",
      "Duplikace stránky \"Čára\"");
  add(new TCutPageTransaction(d, 0, 0), "Vyjmutí stránky", "Vyjmutí stránky \"Čára\"");
  // Page 1 is B, so the copy's description quotes B. The paste's description quotes the page
  // record on the clipboard, which was copied from page 0.
  add(new TCopyPageTransaction(d, 0, 1), "Kopírování stránky", "Kopírování stránky \"B\"");
  add(new TPastePageTransaction(d, 0, 1), "Vložení stránky", "Vložení stránky \"Čára\"");
  add(new TNewGroupTransaction(d, 0), "Nová skupina");
  add(new TRenameGroupTransaction(d, 0, "Jin\xE1"), "Přejmenování skupiny",
      "Přejmenování skupiny na \"Jiná\"");
  add(new TTagGroupTransaction(d, 0, 2), "Obarvení skupiny");
  add(new TDeleteGroupTransaction(d, 0), "Smazání skupiny", "Smazání skupiny \"Skupina\"");
  add(new TMoveGroupUpTransaction(d, 0), "Posun skupiny nahoru");
  add(new TMoveGroupDownTransaction(d, 0), "Posun skupiny dolů");
  add(new TDragGroupTransaction(d, 0, 1, false), "Přetažení skupiny",
      "Přetažení skupiny \"Skupina\"");
  // Group 1 is H, so duplicating it and cutting it both quote H.
  add(new TDragGroupTransaction(d, 1, 0, true), "Duplikace skupiny", "Duplikace skupiny \"H\"");
  add(new TCutGroupTransaction(d, 1), "Vyjmutí skupiny", "Vyjmutí skupiny \"H\"");
  add(new TCopyGroupTransaction(d, 0), "Kopírování skupiny", "Kopírování skupiny \"Skupina\"");
  // Replaces the page record with the group record before the group paste transaction is created.
  Doc->CopyGroup();
  add(new TPasteGroupTransaction(d, 1), "Vložení skupiny", "Vložení skupiny \"Skupina\"");
  for (const Case& c : cases) {
    EXPECT_EQ(c.T->GetName(), c.Name);
    EXPECT_EQ(c.T->GetDescription(), c.Description);
  }
}

// The tree view mirrors the model from exactly these calls.
TEST_F(PageGroupTest, WhatTheListenerHears) {
  // Each Take returns and clears what the listener heard since the previous call.
  BuildPages("ABCD");
  Activate(0, 1);
  Doc->DeletePage();
  // The deleted page's name is heard first. Inside the bracket come the deletion, the new active
  // item and the closing notification.
  EXPECT_EQ(Listener.Take(), (Lines{"PageName B", "StructureChanging", "PageDeleting 1",
                                    "Active 0 1", "StructureChanged"}));
  Doc->Undo();
  // Undo announces the restored page's name between the opening of the bracket and its insertion.
  EXPECT_EQ(Listener.Take(), (Lines{"StructureChanging", "PageName B", "PageInserted 1",
                                    "Active 0 1", "StructureChanged"}));

  Activate(0, 0);
  Doc->DragPage(0, 2, false);
  // A drag first deactivates the page and deletes it at 0. It then names it, inserts it at 2 and
  // activates it there.
  EXPECT_EQ(Listener.Take(),
            (Lines{"PageName A", "StructureChanging", "Active 0 -1", "PageDeleting 0", "PageName A",
                   "PageInserted 2", "Active 0 2", "StructureChanged"}));

  Doc->RenamePage("X");
  // A rename sends only the name, with no structure notifications.
  EXPECT_EQ(Listener.Take(), (Lines{"PageName X"}));

  Activate(0, -1);
  Doc->NewGroup();
  // The new group is named before its insertion at index 1 and is then activated.
  EXPECT_EQ(Listener.Take(), (Lines{"StructureChanging", "GroupName " + NewGroupName,
                                    "GroupInserted 1", "Active 1 -1", "StructureChanged"}));

  Build({{"P", {}}, {"Q", {{"X", ""}}, true, 2}});
  Activate(1, -1);
  Doc->CutGroup();
  // The snapshot's page list is silent; its own fields and page are new objects nobody shows.
  EXPECT_EQ(Listener.Take(), (Lines{"GroupName Q", "GroupExpanded Q", "GroupTag Q", "PageName X",
                                    "StructureChanging", "PageDeleting 0", "GroupDeleting 1",
                                    "Active 0 -1", "StructureChanged"}));
  Doc->Undo();
  // Undo inserts the group and announces its fields, then inserts its page and names it, and
  // finally activates the group.
  EXPECT_EQ(Listener.Take(), (Lines{"StructureChanging", "GroupInserted 1", "GroupName Q",
                                    "GroupExpanded Q", "GroupTag Q", "PageInserted 0", "PageName X",
                                    "Active 1 -1", "StructureChanged"}));
}

}  // namespace
