// The page tree: it mirrors the model through every structural step, undo and redo, and turns
// selection, expansion, renames, moves, drags and deletions into model calls.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <functional>
#include <random>

#include "MainFormFixture.h"
#include "core/ExtendedMemoryStream.h"
#include "support/ActiveWindow.h"
#include "ui/EditorAdapter.h"
#include "widgets/TreeImages.h"

namespace {
// A submenu's entry in its parent menu is the submenu's menuAction, so that action's enabled flag
// is what the user sees.
bool TagMenuEnabled(TPageTree& tree) {
  return tree.TagItem->menuAction()->isEnabled();
}
}  // namespace

// Each test starts from the fixture's new document in a shown main form; the helpers below drive
// the tree the way the user would, by selection, drag calls, the in-place editor and keys.
class PageTreeTest : public MainFormTest {
 protected:
  // The form is shown so that visualRect, expansion and mouse clicks work on real geometry; the
  // assertion pins the four default groups that every test below counts on.
  void SetUp() override {
    Create();
    Form->show();
    ASSERT_EQ(GroupNames(), "Skupina 1,Skupina 2,Skupina 3,Skupina 4");
  }
  // A click on the row.
  void Select(int group, int page = -1) { TreeWidget().setCurrentIndex(ItemAt(group, page)); }
  // A drag of the selected item onto target (null: the empty space below the items).
  bool Drag(const QModelIndex& target, bool ctrl) {
    // The calls run in a real drag's order: start, one hover, a drop only if the hover was
    // accepted, and always an end, so a refused drag still clears the drag state before the next
    // one.
    Tree().PageTreeStartDrag();
    bool accepted = Tree().PageTreeDragOver(&TreeWidget(), target, ctrl);
    if (accepted) Tree().PageTreeDragDrop(&TreeWidget(), target);
    Tree().PageTreeEndDrag();
    return accepted;
  }
  // The open in-place editor (closed ones linger hidden until deleted).
  QLineEdit* LabelEditor() {
    // Only visible editors count, so a test sees nullptr once its edit is over, even while the old
    // editor still exists.
    for (QLineEdit* editor : TreeWidget().viewport()->findChildren<QLineEdit*>())
      if (editor->isVisible()) return editor;
    return nullptr;
  }
  // The delegate commits an edit from the event loop.
  void Key(QWidget* widget, Qt::Key key) {
    // Without processEvents the queued commit would not have run yet, and the checks after Key
    // would still see the old name.
    QTest::keyClick(widget, key);
    QCoreApplication::processEvents();
  }
};

TEST_F(PageTreeTest, NewDocumentShowsFourGroupsWithTheFirstOpenAndItsFirstPageSelected) {
  EXPECT_EQ(TreePicture(), ModelPicture());
  EXPECT_TRUE(TreeWidget().isExpanded(ItemAt(0)));
  EXPECT_EQ(ItemImage(ItemAt(0)), 1);
  EXPECT_EQ(ItemImage(ItemAt(0, 0)), PageImageIndex);
  EXPECT_EQ(TreeWidget().currentIndex(), ItemAt(0, 0));
  EXPECT_EQ(Form->PageTitle->text().toStdString(), "Strana 1");
  EXPECT_EQ(Form->StatusPanels[0]->text().toStdString(), "1:1");
  EXPECT_TRUE(NodesMatch());
}

// A long random walk of structural steps, undos and redos; after each the tree equals the model.
TEST_F(PageTreeTest, MirrorsTheModelThroughRandomStepsUndosAndRedos) {
  // A fixed seed makes the walk the same on every run, so a failure reported with its step and
  // action numbers can be replayed exactly.
  std::mt19937 random(20261215);
  // The result is in 0..n-1 and n must be positive; every call below passes a count that a guard
  // such as groups > 0 has already checked.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Deletions and reopenings ask for confirmation; answering Yes lets every step go through
  // without a real dialog.
  Prompts.Default = TMsgResult::Yes;
  const std::string path = Dir.Path("walk.zbd");
  // One counter for each of the 24 actions, so the end of the test can prove that every kind of
  // step happened at least once.
  int steps[24] = {};
  // Counts the steps after which some closed group still held pages, that is, steps that really
  // tested rows that are in the tree but not laid out.
  int stepsWithHiddenPages = 0;
  for (int step = 0; step < 600; ++step) {
    TAppDocument& doc = Doc();
    int groups = doc.Groups().Count();
    // Activate something first, through the tree as the user would, or from the model (as the
    // search does), which must open a closed group to show the page.
    if (groups > 0 && pick(3) == 0) {
      // Half the time a page of the chosen group is picked, when it has any; otherwise p stays -1,
      // which means the group itself.
      int g = pick(groups);
      int pages = doc.Groups().Items(g)->Pages().Count();
      int p = pages > 0 && pick(2) ? pick(pages) : -1;
      // The coin picks the route: a click on the row through the view, or SetActive straight on
      // the model, which the tree must then follow.
      pick(2) ? Select(g, p) : doc.SetActive(g, p);
    }
    // Actions 7 to 9 undo and 10 and 11 redo, so undos come a little more often than redos and the
    // undo history is walked both ways.
    int action = pick(24);
    ++steps[action];
    SCOPED_TRACE("step " + std::to_string(step) + " action " + std::to_string(action));
    switch (action) {
      case 0:
        Tree().TreeAddGroup();
        break;
      case 1:
        Tree().TreeAddItem();
        break;
      case 2:
        Tree().TreeDelete();
        break;
      case 3:
        Tree().TreeMoveUp();
        break;
      case 4:
        Tree().TreeMoveDown();
        break;
      case 5:
        // Tags 0 to 5 are picked; on a page, or with nothing active, the call is still made so
        // those paths are walked too.
        Tree().TreeSetTag(pick(6));
        break;
      case 6:
        Tree().TreeChangeTag();
        break;
      case 7:
      case 8:
      case 9:
        Form->Pane().EditUndo();
        break;
      case 10:
      case 11:
        Form->Pane().EditRedo();
        break;
      case 12:
        // A rename needs an active group: an active page is renamed if there is one, otherwise the
        // group. The step number makes each new name differ from the one before.
        if (doc.ActiveGroupObject()) {
          std::string name = "N" + std::to_string(step);
          doc.ActivePage() >= 0 ? doc.RenamePage(name) : doc.RenameGroup(name);
        }
        break;
      case 13:
        if (groups > 0) {
          // Toggles a random group open or closed through the view, which must be mirrored in the
          // model's Expanded flag.
          QModelIndex item = ItemAt(pick(groups));
          TreeWidget().setExpanded(item, !TreeWidget().isExpanded(item));
        }
        break;
      case 14:
      case 15:
        // A drag needs a current item to carry. One time in eight the target is the empty space
        // below the items (an invalid index); Ctrl, which copies, is held half the time.
        if (groups > 0 && TreeWidget().currentIndex().isValid()) {
          QList<QModelIndex> items = Tree().AllItems();
          QModelIndex target = pick(8) == 0 ? QModelIndex() : items[pick(items.size())];
          Drag(target, pick(2) == 0);
        }
        break;
      case 16:
        Tree().TreeCut();
        break;
      case 17:
        Tree().TreeCopy();
        break;
      case 18:
        Tree().TreePaste();
        break;
      case 19:
        Tree().TreePrevNode();
        break;
      case 20:
        Tree().TreeNextNode();
        break;
      case 21:
        if (groups > 0) Select(pick(groups));
        break;
      case 22:
        // Saves under a fixed path and marks the document unmodified, then reopens it through the
        // recent-files entry, so the whole document is replaced by a fresh load.
        doc.SetFileName(path);
        doc.SaveDocument();
        doc.SetModified(false);
        Form->PFormSettingsMRUClick(path);
        break;
      case 23:
        Form->RebuildTree();
        break;
    }
    // Every step, whatever it did, must leave the tree, its node links and its visible rows equal
    // to the model.
    ASSERT_EQ(TreePicture(), ModelPicture());
    ASSERT_TRUE(NodesMatch());
    ASSERT_EQ(ViewVisibleRows(), ModelVisibleRows());
    // A step that turns painting off for a bulk change must turn it back on.
    ASSERT_TRUE(TreeWidget().updatesEnabled());
    // The break counts each step once, even when several groups are closed with pages.
    for (int g = 0; g < TreeModel().GroupCount(); ++g)
      if (!TreeWidget().isExpanded(ItemAt(g)) && TreeModel().hasChildren(ItemAt(g))) {
        ++stepsWithHiddenPages;
        break;
      }
    // The title above the editor must follow the active page, else the active group, else be empty
    // when nothing is active.
    std::string title = ToModelText(Form->PageTitle->text());
    TZBDPage* page = doc.ActivePageObject();
    TZBDGroup* group = doc.ActiveGroupObject();
    ASSERT_EQ(title, page ? page->Name() : group ? group->Name() : "");
  }
  // With 600 steps among 24 actions, an action that never ran would show that the walk lost part
  // of its cover.
  for (int count : steps) EXPECT_GT(count, 0);
  // Steps must often leave a closed group with pages, otherwise the hidden-rows checks above would
  // prove little.
  EXPECT_GT(stepsWithHiddenPages, 100);
}

// ---- Closed groups ----
// Their pages are in the tree but not laid out; every step must keep them right, and opening
// them afterwards must show the pages exactly. A new document leaves "Skupina 2" closed with
// four pages.

enum class TClosedGroupStep {
  MoveUp,
  MoveDown,
  DragToTheEnd,
  CopyDragOntoAnother,
  CutAndPaste,
  DeleteAndUndo,
  RenameAndRecolour,
  DragAPageOverIt,
  PasteAPageIntoIt,
  ActivateAPageFromTheModel,
  NextFromTheGroup,
  // Group 4 gets its first page, is closed and rebuilt closed, and then the undo leaves it with no
  // pages at all.
  LastPageRemovedByUndoAfterARebuild,
};

// One parameter of ClosedGroupTest: Name becomes the test's name suffix, Step picks the branch of
// the switch.
struct TClosedGroupCase {
  const char* Name;
  TClosedGroupStep Step;
};

class ClosedGroupTest : public PageTreeTest,
                        public ::testing::WithParamInterface<TClosedGroupCase> {
 protected:
  // Linear search by name in model order; it returns the first match when names repeat, and -1
  // when none matches.
  int GroupIndex(const std::string& name) {
    for (std::int32_t g = 0; g < Doc().Groups().Count(); ++g)
      if (Doc().Groups().Items(g)->Name() == name) return g;
    return -1;
  }
};

TEST_P(ClosedGroupTest, StepsKeepTheTreeTrueAndOpeningShowsEveryPage) {
  Prompts.Default = TMsgResult::Yes;
  // The default document leaves group 1 closed but with pages, which is the state each step below
  // must keep right.
  ASSERT_FALSE(TreeWidget().isExpanded(ItemAt(1)));
  ASSERT_TRUE(TreeModel().hasChildren(ItemAt(1)));
  switch (GetParam().Step) {
    case TClosedGroupStep::MoveUp:
      // MoveUp and MoveDown move the closed group itself, with its hidden pages, to a new row.
      Select(1);
      Tree().TreeMoveUp();
      break;
    case TClosedGroupStep::MoveDown:
      Select(1);
      Tree().TreeMoveDown();
      break;
    case TClosedGroupStep::DragToTheEnd:
      Select(1);
      // The invalid index is the empty space below the items, so the group goes to the end.
      Drag(QModelIndex(), false);
      break;
    case TClosedGroupStep::CopyDragOntoAnother:
      Select(1);
      // Ctrl copies the closed group and drops the copy after group 3, the last one.
      Drag(ItemAt(3), true);
      break;
    case TClosedGroupStep::CutAndPaste:
      Select(1);
      Tree().TreeCut();
      Select(2);
      Tree().TreePaste();
      break;
    case TClosedGroupStep::DeleteAndUndo:
      Select(1);
      Tree().TreeDelete();
      Form->Pane().EditUndo();
      break;
    case TClosedGroupStep::RenameAndRecolour:
      Select(1);
      // The group is renamed to the name it already has, then ChangeTag recolours it, so its item
      // is rewritten while it is closed.
      Doc().RenameGroup("Skupina 2");
      Tree().TreeChangeTag();
      break;
    case TClosedGroupStep::DragAPageOverIt:
      Select(0, 0);
      // The page is dropped on the closed group's item, which puts it first among that group's
      // hidden pages.
      Drag(ItemAt(1), false);
      break;
    case TClosedGroupStep::PasteAPageIntoIt:
      Select(0, 1);
      // The copied page is pasted while the closed group is selected, so it lands in that group.
      Tree().TreeCopy();
      Select(1);
      Tree().TreePaste();
      break;
    case TClosedGroupStep::ActivateAPageFromTheModel:
      // Activating from the model must open the closed group so that its page can be selected in
      // the view.
      Doc().SetActive(1, 2);
      EXPECT_EQ(TreeWidget().currentIndex(), ItemAt(1, 2));
      break;
    case TClosedGroupStep::NextFromTheGroup:
      Select(1);
      // Next from a group goes to that group's first page, even though the group is closed.
      Tree().TreeNextNode();
      EXPECT_EQ(Doc().ActivePage(), 0);
      break;
    case TClosedGroupStep::LastPageRemovedByUndoAfterARebuild:
      // "Skupina 4" gets one page, is closed and rebuilt closed; undo takes the page away.
      Select(3);
      Tree().TreeAddItem();
      // Escape closes the label editor of the new page and keeps its default name.
      Key(LabelEditor(), Qt::Key_Escape);
      // The selection moves to group 0 first, so group 3 can be closed without its own item or
      // page being selected.
      Select(0);
      TreeWidget().setExpanded(ItemAt(3), false);
      Form->RebuildTree();
      ASSERT_FALSE(TreeWidget().isExpanded(ItemAt(3)));
      Form->Pane().EditUndo();
      break;
  }
  EXPECT_EQ(TreePicture(), ModelPicture());
  EXPECT_TRUE(NodesMatch());
  EXPECT_EQ(ViewVisibleRows(), ModelVisibleRows());
  // The user opens every group: now each shows all of its pages.
  for (int i = 0; i < TreeModel().GroupCount(); ++i) TreeWidget().setExpanded(ItemAt(i), true);
  EXPECT_EQ(TreePicture(), ModelPicture());
  EXPECT_TRUE(NodesMatch());
  EXPECT_EQ(ViewVisibleRows(), ModelVisibleRows());
}

// The name lambda turns each case's Name into the test name, so a failure names its step.
INSTANTIATE_TEST_SUITE_P(
    Steps, ClosedGroupTest,
    ::testing::Values(
        TClosedGroupCase{"MoveUp", TClosedGroupStep::MoveUp},
        TClosedGroupCase{"MoveDown", TClosedGroupStep::MoveDown},
        TClosedGroupCase{"DragToTheEnd", TClosedGroupStep::DragToTheEnd},
        TClosedGroupCase{"CopyDragOntoAnother", TClosedGroupStep::CopyDragOntoAnother},
        TClosedGroupCase{"CutAndPaste", TClosedGroupStep::CutAndPaste},
        TClosedGroupCase{"DeleteAndUndo", TClosedGroupStep::DeleteAndUndo},
        TClosedGroupCase{"RenameAndRecolour", TClosedGroupStep::RenameAndRecolour},
        TClosedGroupCase{"DragAPageOverIt", TClosedGroupStep::DragAPageOverIt},
        TClosedGroupCase{"PasteAPageIntoIt", TClosedGroupStep::PasteAPageIntoIt},
        TClosedGroupCase{"ActivateAPageFromTheModel", TClosedGroupStep::ActivateAPageFromTheModel},
        TClosedGroupCase{"NextFromTheGroup", TClosedGroupStep::NextFromTheGroup},
        TClosedGroupCase{"LastPageRemovedByUndoAfterARebuild",
                         TClosedGroupStep::LastPageRemovedByUndoAfterARebuild}),
    [](const auto& info) { return std::string(info.param.Name); });

// Replacing the whole document must not cost one tree change per group and page: the old rows
// go in one reset and the new ones come in another, however many there are.
TEST_F(PageTreeTest, WholeDocumentReplacementsWorkInBulkNotItemByItem) {
  std::vector<std::string> groups;
  // 40 groups, which the open and rebuild steps below then expect to count.
  for (int g = 0; g < 40; ++g) groups.push_back("G" + std::to_string(g) + ":a,b,c,d,e,f,g,h");
  std::string path = WriteDocument("big.zbd", groups);
  int inserted = 0, removed = 0;
  QAbstractItemModel* model = TreeWidget().model();
  // A model reset emits neither of these signals, so counting them shows whether rows changed one
  // by one or in bulk.
  QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
  struct {
    const char* Name;
    std::function<void()> Step;
    int Groups;
  } steps[] = {{"open", [&] { Form->PFormSettingsMRUClick(path); }, 40},
               {"new", [&] { Form->FileNew(); }, 4},
               {"open again", [&] { Form->PFormSettingsMRUClick(path); }, 40},
               {"rebuild", [&] { Form->RebuildTree(); }, 40},
               {"close", [&] { Form.reset(); }, 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    // The counters are cleared before each step, so each step is judged only by the signals it
    // causes.
    inserted = removed = 0;
    step.Step();
    // No rows may be removed one by one; at most three insertions are allowed for each
    // whole-document step, whether it has 4 groups or 40.
    EXPECT_EQ(removed, 0);
    EXPECT_LE(inserted, 3);
    // The close step destroys the form, so there is no tree left to check.
    if (!Form) break;
    EXPECT_EQ(TreeModel().GroupCount(), step.Groups);
    EXPECT_EQ(TreePicture(), ModelPicture());
    EXPECT_TRUE(NodesMatch());
    EXPECT_TRUE(TreeWidget().updatesEnabled());
  }
}

TEST_F(PageTreeTest, UndoOfAStructuralStepRestoresImagesAndOpenStates) {
  // Group 1 gets tag 2 and is opened; group 0 gets tag 4 and is closed and active, so the move
  // swaps two groups that differ in both picture and open state.
  Doc().SetActive(1, -1);
  Doc().TagGroup(2);
  TreeWidget().setExpanded(ItemAt(1), true);
  Doc().SetActive(0, -1);
  Doc().TagGroup(4);
  TreeWidget().setExpanded(ItemAt(0), false);
  // Group 0 moves down one row; each group's picture and open state must go with it, and the moved
  // group stays selected.
  Tree().TreeMoveDown();
  EXPECT_EQ(GroupNames(), "Skupina 2,Skupina 1,Skupina 3,Skupina 4");
  EXPECT_EQ(ItemImage(ItemAt(0)), 5);
  EXPECT_TRUE(TreeWidget().isExpanded(ItemAt(0)));
  EXPECT_EQ(ItemImage(ItemAt(1)), 8);
  EXPECT_FALSE(TreeWidget().isExpanded(ItemAt(1)));
  EXPECT_EQ(TreeWidget().currentIndex(), ItemAt(1));
  // The undo must restore the order and, as the two pictures show, the same pictures and open
  // states for each group.
  Form->Pane().EditUndo();
  EXPECT_EQ(GroupNames(), "Skupina 1,Skupina 2,Skupina 3,Skupina 4");
  EXPECT_EQ(TreePicture(), ModelPicture());
  EXPECT_TRUE(NodesMatch());
}

// n: index of the active item, c: its siblings; the colour entries only for a group itself.
struct TStateCase {
  const char* Name;
  int Group, Page;
  bool NewPage, Tag, Prev, Next, Up, Down;
};

class EnabledStateTest : public PageTreeTest, public ::testing::WithParamInterface<TStateCase> {};

TEST_P(EnabledStateTest, FollowsTheActiveItem) {
  const TStateCase& c = GetParam();
  // (-1, -1) leaves nothing active, which must disable everything but the new-group entries.
  Doc().SetActive(c.Group, c.Page);
  TPageTree& t = Tree();
  // Each action's text is streamed into the failure message, so a wrong entry is named.
  auto all = [](std::initializer_list<QAction*> actions, bool expected) {
    for (QAction* action : actions)
      EXPECT_EQ(action->isEnabled(), expected) << action->text().toStdString();
  };
  // A new group can always be made, even with nothing active.
  all({t.NewGroupItem, t.NewGroupItem2}, true);
  all({t.NewPageItem, t.NewPageItem2, t.RenameItem, t.RenameItem2, t.DeleteItem2, t.DeleteItem4},
      c.NewPage);
  EXPECT_EQ(TagMenuEnabled(t), c.Tag);
  EXPECT_EQ(t.TagItem2->menuAction()->isEnabled(), c.Tag);
  EXPECT_EQ(t.ChangeTagAction->isEnabled(), c.Tag);
  all({t.PrevNodeItem, t.PrevNodeItem2}, c.Prev);
  all({t.NextNodeItem, t.nextNodeItem2}, c.Next);
  all({t.MoveUpItem, t.MoveUpItem2}, c.Up);
  all({t.MoveDownItem, t.MoveDownItem2}, c.Down);
}

// For example, LastPage activates page 3 of group 1, the last of its four pages, so Next and Down
// are off while Prev and Up are on; colours only work on a group.
INSTANTIATE_TEST_SUITE_P(
    Table, EnabledStateTest,
    ::testing::Values(TStateCase{"Nothing", -1, -1, false, false, false, false, false, false},
                      TStateCase{"FirstGroup", 0, -1, true, true, false, true, false, true},
                      TStateCase{"MiddleGroup", 2, -1, true, true, true, true, true, true},
                      TStateCase{"LastGroup", 3, -1, true, true, true, false, true, false},
                      TStateCase{"FirstPage", 1, 0, true, false, false, true, false, true},
                      TStateCase{"LastPage", 1, 3, true, false, true, false, true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PageTreeTest, ActiveGroupsColourIsTickedInAllThreeSubmenus) {
  Doc().SetActive(2, -1);
  Tree().TreeSetTag(4);
  // Each of the three tag submenus must tick the entry for tag 4 and no other.
  for (auto& entries : Tree().TagEntries)
    for (int tag = 0; tag < TagCount; ++tag) EXPECT_EQ(entries[tag]->isChecked(), tag == 4);
  // The colour button cycles and wraps from cyan to yellow.
  Tree().TreeChangeTag();
  EXPECT_EQ(Doc().Groups().Items(2)->Tag(), 5);
  // From tag 5 the next change wraps to 0; group 2 is closed, so it shows picture 0, and the
  // second submenu ticks entry 0.
  Tree().TreeChangeTag();
  EXPECT_EQ(Doc().Groups().Items(2)->Tag(), 0);
  EXPECT_EQ(ItemImage(ItemAt(2)), 0);
  EXPECT_TRUE(Tree().TagEntries[2][0]->isChecked());
  // On a page it does nothing.
  Doc().SetActive(0, 1);
  // With a page active, ChangeTag leaves the page's group tag untouched.
  Tree().TreeChangeTag();
  EXPECT_EQ(Doc().Groups().Items(0)->Tag(), 0);
}

TEST_F(PageTreeTest, PreviousAndNextGoByAbsolutePositionAndOpenAClosedGroup) {
  // Deletes the active first page of group 0, leaving pages 0 to 2 there.
  Doc().DeletePage();  // Skupina 1 keeps three pages
  TreeWidget().setExpanded(ItemAt(0), false);
  ASSERT_FALSE(Doc().Groups().Items(0)->Expanded());
  Select(1);
  // From group 1, Previous goes to the last page of group 0 (index 2), opening the closed group in
  // both model and view.
  Tree().PrevNodeItem->trigger();
  EXPECT_EQ(Doc().ActiveGroup(), 0);
  EXPECT_EQ(Doc().ActivePage(), 2);
  EXPECT_TRUE(Doc().Groups().Items(0)->Expanded());
  EXPECT_TRUE(TreeWidget().isExpanded(ItemAt(0)));
  // The entry follows the sibling position (last page: disabled); the step goes by position.
  EXPECT_FALSE(Tree().NextNodeItem->isEnabled());
  Tree().TreeNextNode();
  EXPECT_EQ(Doc().ActiveGroup(), 1);
  EXPECT_EQ(Doc().ActivePage(), -1);
  Select(0, 0);
  // Page 0 has no previous sibling, so the entry is off; the step still goes to the item above it,
  // the group itself.
  EXPECT_FALSE(Tree().PrevNodeItem->isEnabled());
  Tree().TreePrevNode();
  EXPECT_EQ(Doc().ActivePage(), -1);  // the step goes by position: the group itself
  EXPECT_EQ(TreePicture(), ModelPicture());
}

// The Tree menu's step and move keys work wherever the focus is, the editor included; a key
// whose command is disabled does nothing at all, in the tree or in the editor.
TEST_F(PageTreeTest, StepAndMoveKeysWorkFromTheEditorAndDoNothingWhenDisabled) {
  // Shortcuts only fire in the active window, so the key presses below would otherwise do nothing.
  MakeActiveWindow(Form.get());
  struct {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int StartPage;
    int ActivePage;     // after the key
    const char* Pages;  // of Skupina 1, after the key
  } cases[] = {
      {"next", Qt::Key_PageDown, Qt::ControlModifier, 1, 2, "Strana 1,Strana 2,Strana 3,Strana 4"},
      {"previous", Qt::Key_PageUp, Qt::ControlModifier, 1, 0,
       "Strana 1,Strana 2,Strana 3,Strana 4"},
      {"move down", Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier, 1, 2,
       "Strana 1,Strana 3,Strana 2,Strana 4"},
      {"move up", Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier, 1, 0,
       "Strana 2,Strana 1,Strana 3,Strana 4"},
      {"previous disabled", Qt::Key_PageUp, Qt::ControlModifier, 0, 0,
       "Strana 1,Strana 2,Strana 3,Strana 4"},
      {"move up disabled", Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier, 0, 0,
       "Strana 1,Strana 2,Strana 3,Strana 4"},
      {"next disabled", Qt::Key_PageDown, Qt::ControlModifier, 3, 3,
       "Strana 1,Strana 2,Strana 3,Strana 4"},
  };
  // Each case starts with FileNew over the previous case's unsaved steps, and this answer decides
  // that prompt without a dialog.
  Prompts.Default = TMsgResult::No;
  for (bool inEditor : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (inEditor ? " in the editor" : " in the tree"));
      Form->FileNew();
      Doc().SetActive(0, c.StartPage);
      // The idle update sets each command's enabled state for the new active page; the disabled
      // cases rely on it.
      Form->Pane().IdleUpdate();
      // Position 5 lies just after "one\r\n", that is, at the start of the second line, and is
      // pushed into the page so that a key that does nothing can be seen to leave it there.
      Doc().ActivePageObject()->SetText("one\r\ntwo");
      QWidget* focus = inEditor ? static_cast<QWidget*>(Form->PageText) : &TreeWidget();
      focus->setFocus();
      Form->Editor().SetSelection(5, 0);
      Form->Pane().PushEditorSelection();
      // The same key is sent once with the editor focused and once with the tree focused, checking
      // that the shortcut works in both places.
      QTest::keyClick(focus, c.Key, c.Modifiers);
      EXPECT_EQ(Doc().ActiveGroup(), 0);
      EXPECT_EQ(Doc().ActivePage(), c.ActivePage);
      EXPECT_EQ(PageNames(0), c.Pages);
      EXPECT_EQ(TreePicture(), ModelPicture());
      // Nothing else moved: not the caret in the editor, not the tree's selection.
      if (c.ActivePage == c.StartPage) {
        EXPECT_EQ(Form->Editor().SelStart(), 5);
      }
    }
  }
}

// ---- Drag and drop ----

struct TPageDragCase {
  const char* Name;
  int From;
  int OntoPage;  // -1: the group's item
  bool Ctrl;
  const char* Expected;
};

class PageDragTest : public PageTreeTest, public ::testing::WithParamInterface<TPageDragCase> {};

TEST_P(PageDragTest, PlacesThePageAfterTheTargetAndCtrlCopies) {
  const TPageDragCase& c = GetParam();
  // The pages are renamed A to D so the expected orders are short; each rename goes through the
  // undo history too.
  for (int p = 0; p < 4; ++p) {
    Doc().SetActive(0, p);
    Doc().RenamePage(std::string(1, static_cast<char>('A' + p)));
  }
  Select(0, c.From);
  // A page dropped on another page goes after it: A onto C gives B,C,A,D. Dropped on the group's
  // item it goes first, and with Ctrl a copy is placed while the original stays.
  EXPECT_TRUE(Drag(ItemAt(0, c.OntoPage), c.Ctrl));
  EXPECT_EQ(PageNames(0), c.Expected);
  EXPECT_EQ(TreePicture(), ModelPicture());
  // The undo name tells a copy from a move, and one undo must bring back A,B,C,D.
  EXPECT_EQ(Doc().UndoName(), c.Ctrl ? "Duplikace stránky" : "Přetažení stránky");
  Form->Pane().EditUndo();
  EXPECT_EQ(PageNames(0), "A,B,C,D");
  EXPECT_EQ(TreePicture(), ModelPicture());
}

INSTANTIATE_TEST_SUITE_P(Examples, PageDragTest,
                         ::testing::Values(TPageDragCase{"AOntoC", 0, 2, false, "B,C,A,D"},
                                           TPageDragCase{"DOntoB", 3, 1, false, "A,B,D,C"},
                                           TPageDragCase{"DOntoGroup", 3, -1, false, "D,A,B,C"},
                                           TPageDragCase{"CopyBOntoC", 1, 2, true, "A,B,C,B,D"},
                                           TPageDragCase{"CopyAOntoC", 0, 2, true, "A,B,C,A,D"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PageTreeTest, GroupsDropAfterTheTargetOrAtTheEnd) {
  Select(2);
  // Group 2 dropped on group 0 goes right after it.
  EXPECT_TRUE(Drag(ItemAt(0), false));
  EXPECT_EQ(GroupNames(), "Skupina 1,Skupina 3,Skupina 2,Skupina 4");
  Select(0);
  // Dropped on the empty space, a group goes to the end.
  EXPECT_TRUE(Drag(QModelIndex(), false));
  EXPECT_EQ(GroupNames(), "Skupina 3,Skupina 2,Skupina 4,Skupina 1");
  Select(3);
  // The last group dropped on the empty space is accepted but stays where it is.
  EXPECT_TRUE(Drag(QModelIndex(), false));
  EXPECT_EQ(GroupNames(), "Skupina 3,Skupina 2,Skupina 4,Skupina 1");
  Select(1);
  // With Ctrl, a copy of Skupina 2 goes after the target, so that name appears twice.
  EXPECT_TRUE(Drag(ItemAt(2), true));
  EXPECT_EQ(GroupNames(), "Skupina 3,Skupina 2,Skupina 4,Skupina 2,Skupina 1");
  EXPECT_EQ(TreePicture(), ModelPicture());
  EXPECT_TRUE(NodesMatch());
}

TEST_F(PageTreeTest, RefusedTargetsChangeNothing) {
  std::string before = ModelPicture();
  struct {
    const char* Name;
    int Group, Page;              // dragged item
    int TargetGroup, TargetPage;  // -2: empty space
  } cases[] = {{"group onto a page", 1, -1, 0, 2},
               {"group onto itself", 1, -1, 1, -1},
               {"page onto itself", 0, 1, 0, 1},
               {"page onto empty space", 0, 1, -2, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The picture is taken after the selection, since selecting changes the active item and that
    // is not what is being checked.
    Select(c.Group, c.Page);
    std::string selected = ModelPicture();
    QModelIndex target = c.TargetGroup == -2 ? QModelIndex() : ItemAt(c.TargetGroup, c.TargetPage);
    // Each target is refused both with and without Ctrl, and neither try may change the model.
    EXPECT_FALSE(Drag(target, false));
    EXPECT_FALSE(Drag(target, true));
    EXPECT_EQ(ModelPicture(), selected);
  }
  // No refused drag may have left a step in the undo history.
  EXPECT_FALSE(Doc().CanUndo());
  // A drag from elsewhere is refused too.
  Select(0, 1);
  Tree().PageTreeStartDrag();
  // A null source widget stands for a drag coming from another widget, which must be refused.
  EXPECT_FALSE(Tree().PageTreeDragOver(nullptr, ItemAt(1), false));
  Tree().PageTreeEndDrag();
  (void)before;
}

TEST_F(PageTreeTest, APageOverAClosedGroupOpensItEvenWithoutADrop) {
  ASSERT_FALSE(TreeWidget().isExpanded(ItemAt(1)));
  Select(0, 0);
  Tree().PageTreeStartDrag();
  // The hover alone opens the closed group, in the model and the view, with its open picture; with
  // no drop, the page order is unchanged.
  EXPECT_TRUE(Tree().PageTreeDragOver(&TreeWidget(), ItemAt(1), false));
  Tree().PageTreeEndDrag();
  EXPECT_TRUE(Doc().Groups().Items(1)->Expanded());
  EXPECT_TRUE(TreeWidget().isExpanded(ItemAt(1)));
  EXPECT_EQ(ItemImage(ItemAt(1)), 1);
  EXPECT_EQ(PageNames(0), "Strana 1,Strana 2,Strana 3,Strana 4");
}

// ---- In-place rename and the Delete key ----

TEST_F(PageTreeTest, RenameCommitsWithEnterThroughATransactionAndEscCancels) {
  Select(1);
  // Triggering the rename entry opens the label editor on the selected group's row.
  Tree().RenameItem->trigger();
  QLineEdit* editor = LabelEditor();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("Úkoly"));
  Key(editor, Qt::Key_Return);
  // The stored name goes through ToModelText, while the view and the title show the Qt text
  // unchanged.
  EXPECT_EQ(Doc().Groups().Items(1)->Name(), ToModelText(QStringLiteral("Úkoly")));
  EXPECT_EQ(ItemAt(1).data().toString(), QStringLiteral("Úkoly"));
  EXPECT_EQ(Form->PageTitle->text(), QStringLiteral("Úkoly"));
  // The commit is one undoable step named for a group rename.
  EXPECT_EQ(Doc().UndoName(), "Přejmenování skupiny");

  Select(1, 2);
  Tree().TreeRename();
  editor = LabelEditor();
  ASSERT_NE(editor, nullptr);
  editor->setText("zahozeno");
  Key(editor, Qt::Key_Escape);
  EXPECT_EQ(Doc().Groups().Items(1)->Pages().Items(2)->Name(), "Strana 3xxx");
  EXPECT_EQ(ItemAt(1, 2).data().toString(), "Strana 3xxx");
  EXPECT_EQ(Doc().UndoName(), "Přejmenování skupiny");

  // One undo brings back the old group name on the item.
  Form->Pane().EditUndo();
  EXPECT_EQ(ItemAt(1).data().toString(), "Skupina 2");
}

// Ending a rename with the name unchanged records nothing: the last step and the redo list stay.
TEST_F(PageTreeTest, ARenameThatChangesNothingRecordsNothing) {
  MakeActiveWindow(Form.get());
  struct {
    const char* Name;
    int Page;  // -1: the group
    std::function<void(QLineEdit*)> Edit;
  } cases[] = {
      {"page, no edit", 1, [](QLineEdit*) {}},
      {"page, same text typed", 1,
       [](QLineEdit* editor) { editor->setText(QStringLiteral("Strana 2")); }},
      {"group, same text typed", -1,
       [](QLineEdit* editor) { editor->setText(QStringLiteral("Skupina 1")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Prompts.Default = TMsgResult::No;
    Form->FileNew();
    Doc().SetActive(0, 0);
    // Renaming a page and undoing it leaves a step in the redo list, which a rename that changes
    // nothing must not clear.
    Doc().RenamePage("Renamed");
    Form->Pane().EditUndo();
    ASSERT_TRUE(Doc().CanRedo());
    Select(0, c.Page);
    // F2 opens the label editor on the selected item.
    QTest::keyClick(&TreeWidget(), Qt::Key_F2);
    QLineEdit* editor = LabelEditor();
    ASSERT_NE(editor, nullptr);
    c.Edit(editor);
    Key(editor, Qt::Key_Return);
    // The Enter closes the editor, but the undo history is left as it was: nothing to undo, the
    // redo still there.
    EXPECT_EQ(LabelEditor(), nullptr);
    EXPECT_FALSE(Doc().CanUndo());
    EXPECT_TRUE(Doc().CanRedo());
    EXPECT_EQ(PageNames(0), "Strana 1,Strana 2,Strana 3,Strana 4");
  }
}

// A label editor left open while an undo makes another item active (the Edit menu does not take
// the focus from it) must not rename that item or fail: the edit is dropped.
TEST_F(PageTreeTest, AnOpenLabelEditorDoesNotRenameTheItemAnUndoActivates) {
  struct {
    const char* Name;
    std::function<void()> Before;  // one step to undo, away from the edited page
  } cases[] = {
      {"a page renamed", [this] { Doc().SetActive(0, 2), Doc().RenamePage("Renamed3"); }},
      {"a group recoloured", [this] { Doc().SetActive(1, -1), Doc().TagGroup(3); }},
  };
  Prompts.Default = TMsgResult::No;  // the unsaved steps of the previous case
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->FileNew();
    // Each case makes one undoable step away from page 0 of group 0, which is the page edited
    // below.
    c.Before();
    // The model picture after the step, which the redo at the end must bring back exactly.
    std::string done = ModelPicture();
    Select(0, 0);
    Tree().TreeRename();
    ASSERT_NE(LabelEditor(), nullptr);
    LabelEditor()->setText("Typed");
    // The undo makes another item active while the label editor is still open with unsaved text.
    Form->Pane().EditUndo();
    QCoreApplication::processEvents();
    // The editor is closed, the typed name is dropped without an error prompt, and the step is
    // gone from the undo list.
    EXPECT_EQ(LabelEditor(), nullptr);
    EXPECT_EQ(PageNames(0), "Strana 1,Strana 2,Strana 3,Strana 4");
    EXPECT_EQ(ErrorsShown(Prompts), 0u);
    EXPECT_FALSE(Doc().CanUndo());
    Form->Pane().EditRedo();
    EXPECT_EQ(ModelPicture(), done);
    EXPECT_EQ(TreePicture(), ModelPicture());
  }
}

// However a group is closed while one of its pages is selected (a press on its arrow selects the
// group first; the view's own collapse does not), the group takes the selection.
TEST_F(PageTreeTest, ClosingTheGroupOfTheSelectedPageSelectsTheGroup) {
  // The arrow sits in the indentation to the left of the row, half an indentation from its left
  // edge.
  QRect row = TreeWidget().visualRect(ItemAt(0));
  QPoint arrow(row.left() - TreeWidget().indentation() / 2, row.center().y());
  struct {
    const char* Name;
    std::function<void()> Close;
  } cases[] = {
      {"arrow", [&] { QTest::mouseClick(TreeWidget().viewport(), Qt::LeftButton, {}, arrow); }},
      {"view", [&] { TreeWidget().collapse(ItemAt(0)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Select(0, 2);
    ASSERT_TRUE(Doc().Groups().Items(0)->Expanded());
    // Both ways of closing must move the active item from page 2 to the group, with the title
    // following.
    c.Close();
    EXPECT_FALSE(Doc().Groups().Items(0)->Expanded());
    EXPECT_EQ(Doc().ActiveGroup(), 0);
    EXPECT_EQ(Doc().ActivePage(), -1);
    EXPECT_EQ(TreePicture(), ModelPicture());
    EXPECT_EQ(Form->PageTitle->text().toStdString(), "Skupina 1");
  }
}

TEST_F(PageTreeTest, NewGroupAndNewPageStartEditingTheirLabels) {
  Select(0, 1);
  // The new page goes after the selected page, here at index 2, and its label editor opens at once
  // with the default name.
  Tree().NewPageItem->trigger();
  ASSERT_NE(LabelEditor(), nullptr);
  EXPECT_EQ(LabelEditor()->text(), QStringLiteral("Nová stránka"));
  // Escape keeps the default name; the page stays.
  Key(LabelEditor(), Qt::Key_Escape);
  EXPECT_EQ(PageNames(0), ToModelText("Strana 1,Strana 2,Nová stránka,Strana 3,Strana 4"));
  // The new group goes after the active group, Skupina 1, and is named through its label editor.
  Tree().NewGroupItem->trigger();
  ASSERT_NE(LabelEditor(), nullptr);
  LabelEditor()->setText("Nápady");
  Key(LabelEditor(), Qt::Key_Return);
  EXPECT_EQ(GroupNames(), ToModelText("Skupina 1,Nápady,Skupina 2,Skupina 3,Skupina 4"));
}

// Keys typed faster than the event loop runs: each new item's name goes into its own label
// editor, although the previous editor's Enter has not been handled yet.
TEST_F(PageTreeTest, NamesTypedRightAfterEachNewItemRenameEachOne) {
  MakeActiveWindow(Form.get());
  Select(0, 3);
  TreeWidget().setFocus();
  // The three key steps are sent straight after each other, each to whatever widget has the focus
  // at that moment, without the event loop running between them.
  auto typeAtOnce = [](Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& name) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QTest::keyClicks(QApplication::focusWidget(), name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  };
  for (int i = 1; i <= 5; ++i)
    typeAtOnce(Qt::Key_F4, Qt::ShiftModifier, QStringLiteral("p%1").arg(i));
  // F7 adds group g1 after Skupina 1; the next two pages go into g1, and g2 follows g1.
  typeAtOnce(Qt::Key_F7, Qt::NoModifier, "g1");
  for (int i = 6; i <= 7; ++i)
    typeAtOnce(Qt::Key_F4, Qt::ShiftModifier, QStringLiteral("p%1").arg(i));
  typeAtOnce(Qt::Key_F7, Qt::NoModifier, "g2");
  // Only now does the event loop run, and every queued commit must land on its own item.
  QCoreApplication::processEvents();
  EXPECT_EQ(PageNames(0), "Strana 1,Strana 2,Strana 3,Strana 4,p1,p2,p3,p4,p5");
  EXPECT_EQ(GroupNames(), "Skupina 1,g1,g2,Skupina 2,Skupina 3,Skupina 4");
  EXPECT_EQ(PageNames(1), "p6,p7");
  EXPECT_EQ(LabelEditor(), nullptr);
  EXPECT_EQ(TreePicture(), ModelPicture());
}

TEST_F(PageTreeTest, DeleteKeyEditsALabelBeingEditedAndDeletesOtherwise) {
  Prompts.Default = TMsgResult::Yes;
  Select(0, 0);
  Tree().TreeRename();
  QLineEdit* editor = LabelEditor();
  ASSERT_NE(editor, nullptr);
  // Inside the label editor, Delete removes the character after the caret, "S", and neither
  // deletes the page nor prompts.
  QTest::keyClick(editor, Qt::Key_Home);
  QTest::keyClick(editor, Qt::Key_Delete);
  EXPECT_EQ(editor->text().toStdString(), "trana 1");
  EXPECT_EQ(PageNames(0), "Strana 1,Strana 2,Strana 3,Strana 4");
  Key(editor, Qt::Key_Escape);
  EXPECT_TRUE(Prompts.Asked.empty());

  TreeWidget().setFocus();
  // In the tree, Delete asks once for confirmation and, with Yes, deletes the active page; the
  // page below it takes its place at (0, 0) and stays selected.
  QTest::keyClick(&TreeWidget(), Qt::Key_Delete);
  ASSERT_EQ(Prompts.Asked.size(), 1u);
  EXPECT_EQ(Prompts.Asked[0].Text, "Opravdu chcete smazat stránku \"Strana 1\"?");
  EXPECT_EQ(PageNames(0), "Strana 2,Strana 3,Strana 4");
  EXPECT_EQ(TreeWidget().currentIndex(), ItemAt(0, 0));
  EXPECT_EQ(TreePicture(), ModelPicture());
}

TEST_F(PageTreeTest, FocusMovesToTheEditorAfterAClickOrAnEditOnlyWhenTheSettingsSaySo) {
  MakeActiveWindow(Form.get());
  struct {
    const char* Key;
    std::function<void()> Action;
  } cases[] = {{"ChangeFocusOnClick", [this] { Tree().PageTreeClick(); }},
               {"ChangeFocusOnEdit", [this] { Tree().PageTreeEdited(ItemAt(1), "Nové"); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    Select(1);
    // For each setting, off then on: focus moves to the editor only when the setting is on.
    for (bool on : {false, true}) {
      Form->Settings().SetBool(c.Key, on);
      TreeWidget().setFocus();
      c.Action();
      EXPECT_EQ(Form->PageText->hasFocus(), on);
    }
  }
}

// A click is the left button's anywhere in the tree, on an item or not; the right button only
// chooses the menu.
TEST_F(PageTreeTest, FocusFollowsLeftClicksAnywhereWhenTheSettingSaysSo) {
  MakeActiveWindow(Form.get());
  Form->Settings().SetBool("ChangeFocusOnClick", true);
  QRect row = TreeWidget().visualRect(ItemAt(2));
  struct {
    const char* Name;
    Qt::MouseButton Button;
    QPoint At;
    bool EditorFocused;
  } cases[] = {
      {"left on an item", Qt::LeftButton, row.center() - QPoint(row.width() / 2 - 30, 0), true},
      {"left right of a label", Qt::LeftButton, QPoint(row.right() - 2, row.center().y()), true},
      {"left below the items", Qt::LeftButton,
       QPoint(10, TreeWidget().visualRect(ItemAt(3)).bottom() + 40), true},
      {"right on an item", Qt::RightButton, row.center() - QPoint(row.width() / 2 - 30, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TreeWidget().setFocus();
    QTest::mouseClick(TreeWidget().viewport(), c.Button, {}, c.At);
    // The right click opens the tree's menu, which is hidden so it does not hold the focus during
    // the next case.
    Tree().PageTreePopup->hide();
    EXPECT_EQ(Form->PageText->hasFocus(), c.EditorFocused);
  }
}

// ---- Context menus, editor and caret ----

// Popup menus are windows of their own; their hints must still reach the status bar.
TEST_F(PageTreeTest, HintsOfPopupMenusReachTheStatusBar) {
  TEditorPane& pane = Form->Pane();
  struct {
    QMenu* Menu;
    QAction* Entry;
    std::string Long;
  } cases[] = {
      {Tree().PageTreePopup, Tree().RenameItem2, "Přejmenuje vybranou položku."},
      {Tree().PageTreePopup, Tree().CutItem3, "Přesune vybranou položku do schránky."},
      {Tree().TagItem2, Tree().TagEntries[1][1], "Změní barvu skupiny na červenou."},
      {Tree().TagPopup, Tree().TagEntries[2][5], "Změní barvu skupiny na tyrkysovou."},
      {pane.PageTextPopup, pane.SelectAllItem2, pane.SelectAllItem2->statusTip().toStdString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Long);
    ASSERT_FALSE(c.Long.empty());
    // The long-hint panel is cleared first, so stale text from an earlier case cannot pass the
    // check.
    Form->ShowLongHint(QString());
    c.Menu->popup(QPoint(10, 10));
    // Making an entry active in a popup shows its status tip, which must reach panel 3 although
    // the popup is a window of its own.
    c.Menu->setActiveAction(c.Entry);
    EXPECT_EQ(Form->StatusPanels[3]->text().toStdString(), c.Long);
    c.Menu->hide();
  }
}

// The tree's paste entry is offered only while the tree has the focus and the clipboard holds a
// page or a group.
TEST_F(PageTreeTest, IdleRoutineOffersTheTreesPasteOnlyForAPageOrGroup) {
  MakeActiveWindow(Form.get());
  TreeWidget().setFocus();
  // The clipboard starts without a page or group, so the paste entry must start disabled.
  ASSERT_FALSE(Clipboard.HasFormat(PageClipboardFormat));
  Form->Pane().IdleUpdate();
  EXPECT_FALSE(Tree().PasteItem3->isEnabled());
  Tree().TreeCopy();
  Form->Pane().IdleUpdate();
  EXPECT_TRUE(Tree().PasteItem3->isEnabled());
  // With the focus in the editor, the entry is off again even though the clipboard still holds an
  // item.
  Form->PageText->setFocus();
  Form->Pane().IdleUpdate();
  EXPECT_FALSE(Tree().PasteItem3->isEnabled());
}

TEST_F(PageTreeTest, RightClickChoosesTheMenuByPlaceAndActivatesTheItem) {
  QModelIndex item = ItemAt(2);
  QRect row = TreeWidget().visualRect(item);
  // The click lands 30 pixels inside the row's left edge, on the label: it picks the tree's item
  // menu and makes group 2 active.
  QTest::mouseClick(TreeWidget().viewport(), Qt::RightButton, {},
                    row.center() - QPoint(row.width() / 2 - 30, 0));
  EXPECT_EQ(Tree().ContextMenu(), Tree().PageTreePopup);
  EXPECT_EQ(Doc().ActiveGroup(), 2);
  EXPECT_EQ(Doc().ActivePage(), -1);
  QPoint below(10, TreeWidget().visualRect(ItemAt(3)).bottom() + 40);
  // Below the items, or right of a label within a row, the view menu is chosen and the active item
  // stays as it was.
  QTest::mouseClick(TreeWidget().viewport(), Qt::RightButton, {}, below);
  EXPECT_EQ(Tree().ContextMenu(), Form->ViewPopup);
  QTest::mouseClick(TreeWidget().viewport(), Qt::RightButton, {},
                    QPoint(row.right() - 2, row.center().y()));
  EXPECT_EQ(Tree().ContextMenu(), Form->ViewPopup);
  EXPECT_EQ(Doc().ActiveGroup(), 2);
}

// A context menu takes the release of the press that opened it; the next click on the empty
// space must not take the highlight off the active item.
TEST_F(PageTreeTest, AClickOnTheEmptySpaceAfterAContextMenuKeepsTheSelection) {
  Select(0, 1);
  QRect row = TreeWidget().visualRect(ItemAt(0, 1));
  QPoint onLabel(row.left() + 30, row.center().y());
  QPoint below(10, TreeWidget().visualRect(ItemAt(3)).bottom() + 40);
  for (Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
    SCOPED_TRACE(button == Qt::RightButton ? "right" : "left");
    // The right press on the label leaves its release to the menu, so the next click below the
    // items arrives without a press of its own before it.
    QTest::mousePress(TreeWidget().viewport(), Qt::RightButton, {}, onLabel);
    QTest::mouseClick(TreeWidget().viewport(), button, {}, below);
    // Whatever the button of that next click, page 1 of group 0 stays selected.
    EXPECT_TRUE(TreeWidget().selectionModel()->isSelected(ItemAt(0, 1)));
    EXPECT_EQ(TreePicture(), ModelPicture());
  }
}

TEST_F(PageTreeTest, EditorShowsTheActiveItemAndTheCaretPanelFollowsTheModel) {
  // The text goes through the model and must show up in the editor without any step through the
  // view.
  Doc().InsertText(0, 0, "ab\r\ncd");
  EXPECT_EQ(Form->Editor().Text(), "ab\r\ncd");
  TZBDPage* page = Doc().ActivePageObject();
  page->SetSelStart(5);
  EXPECT_EQ(Form->Editor().SelStart(), 5);
  EXPECT_EQ(Form->StatusPanels[0]->text().toStdString(), "2:2");
  // Another item and back: the remembered selection returns.
  Select(1);
  EXPECT_EQ(Form->Editor().Text(), "");
  Select(0, 0);
  EXPECT_EQ(Form->Editor().SelStart(), 5);
  // Nothing active: an empty, disabled editor and no title.
  Doc().SetActive(-1, -1);
  EXPECT_FALSE(Form->PageText->isEnabled());
  EXPECT_EQ(Form->Editor().Text(), "");
  EXPECT_TRUE(Form->PageTitle->text().isEmpty());
  EXPECT_EQ(TreeWidget().selectionModel()->selectedIndexes().size(), 0);
}

TEST_F(PageTreeTest, PushEditorSelectionStoresTheSelectionSilently) {
  Doc().InsertText(0, 0, "hello world");
  // Selects "world": it starts at 6 and is 5 characters long.
  Form->Editor().SetSelection(6, 5);
  Form->PushEditorSelection();
  TZBDPage* page = Doc().ActivePageObject();
  EXPECT_EQ(page->SelStart(), 6);
  EXPECT_EQ(page->SelLength(), 5);
  EXPECT_EQ(page->Listener(), static_cast<IZBDPageListener*>(Form.get()));
  EXPECT_EQ(Form->StatusPanels[0]->text().toStdString(), "1:7");
}

TEST_F(PageTreeTest, RebuildWithLowIconsKeepsItemsLinked) {
  // Turning on LowIcons and rebuilding swaps the pictures; group 0 is open, so it must show the
  // low set's picture 1.
  Form->Settings().SetBool("LowIcons", true);
  Form->RebuildTree();
  EXPECT_EQ(TreePicture(), ModelPicture());
  EXPECT_TRUE(NodesMatch());
  QList<QIcon> low = MakeTreeImages(true);
  EXPECT_EQ(ItemAt(0).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage(),
            low[1].pixmap(16, 16).toImage());
  Select(1);
  // After the rebuild, moving group 1 up and renaming it must update the item now at row 0, so the
  // items still point at their model objects.
  Tree().TreeMoveUp();
  Doc().RenameGroup("Moved");
  EXPECT_EQ(ItemAt(0).data().toString(), "Moved");
  EXPECT_EQ(TreePicture(), ModelPicture());
}

// A recolour draws from the picture set the setting names now, rebuilt or not.
TEST_F(PageTreeTest, ARecolourTakesThePictureSetOfTheLowIconsSetting) {
  auto picture = [this](int group) {
    return ItemAt(group).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
  };
  QList<QIcon> high = MakeTreeImages(false);
  QList<QIcon> low = MakeTreeImages(true);
  // The two sets must differ at picture 2, or the final check could not tell them apart.
  ASSERT_NE(high[2].pixmap(16, 16).toImage(), low[2].pixmap(16, 16).toImage());
  EXPECT_EQ(picture(1), high[0].pixmap(16, 16).toImage());
  // The setting changes without a rebuild; the recolour of closed group 1 must still take its new
  // picture, 2, from the low set.
  Form->Settings().SetBool("LowIcons", true);
  Select(1);
  Tree().TreeChangeTag();
  EXPECT_EQ(picture(1), low[2].pixmap(16, 16).toImage());
}

// The expand arrow opens and closes a group; its folder picture follows.
TEST_F(PageTreeTest, TheArrowOpensAndClosesAGroupWithItsPicture) {
  QRect row = TreeWidget().visualRect(ItemAt(1));
  QPoint arrow(row.left() - TreeWidget().indentation() / 2, row.center().y());
  ASSERT_FALSE(TreeWidget().isExpanded(ItemAt(1)));
  for (bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "close");
    // The same click opens the closed group and then closes it; the model flag, the folder picture
    // and the visible rows follow each time.
    QTest::mouseClick(TreeWidget().viewport(), Qt::LeftButton, {}, arrow);
    EXPECT_EQ(TreeWidget().isExpanded(ItemAt(1)), open);
    EXPECT_EQ(Doc().Groups().Items(1)->Expanded(), open);
    EXPECT_EQ(ItemImage(ItemAt(1)), open ? 1 : 0);
    EXPECT_EQ(ViewVisibleRows(), ModelVisibleRows());
  }
}
