// From seeded random documents, a long random run of every kind of change at random places,
// with random answers to the deletion questions and foreign clipboard content in between; then
// undoing everything must give back the starting document and redoing everything the end.
// The window writes two things outside the history: the opening of groups and the remembered
// selection. The run plays a window that moves neither by hand: the editor's selection is the
// item's remembered one, and every group starts open.
#include <functional>
#include <random>

#include "UndoTestSupport.h"
#include "core/ExtendedMemoryStream.h"

namespace {

class UndoPropertyTest : public UndoTest, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  std::int32_t Random(std::int32_t low, std::int32_t high) {  // both ends included
    return std::uniform_int_distribution<std::int32_t>(low, high)(Rng);
  }
  bool Chance(int percent) { return Random(1, 100) <= percent; }

  std::string RandomText(std::int32_t maxLength) {
    static const std::string pieces[] = {"a", "b", "x", " ", "\xE1", "\x9E", "\r\n", "\t", "Z"};
    std::string text;
    for (std::int32_t n = Random(0, maxLength); n > 0; --n) text += pieces[Random(0, 8)];
    return text;
  }

  void BuildRandomDocument() {
    std::vector<TGroupSpec> groups;
    for (std::int32_t g = Random(1, 5); g > 0; --g) {
      TGroupSpec group{
          RandomText(6), {}, true, static_cast<std::uint8_t>(Random(0, 5)), RandomText(30)};
      for (std::int32_t p = Random(0, 5); p > 0; --p)
        group.Pages.push_back({RandomText(6), RandomText(40)});
      groups.push_back(group);
    }
    Build(groups);
    for (std::int32_t g = 0; g < Doc->Groups().Count(); ++g) {
      RandomSelection(Group(g));
      for (std::int32_t p = 0; p < Group(g).Pages().Count(); ++p) RandomSelection(Page(g, p));
    }
    Listener.Take();
  }
  template <class Item>
  void RandomSelection(Item& item) {
    const auto length = static_cast<std::int32_t>(item.Text().size());
    const std::int32_t start = Random(0, length);
    item.SetSelStart(start);
    item.SetSelLength(Random(0, length - start));
  }

  // The user picks another item in the tree now and then.
  void MaybeMoveTheSelection() {
    const std::int32_t groups = Doc->Groups().Count();
    if (groups == 0) return Doc->SetActive(-1, -1);
    if (Doc->ActiveGroup() != -1 && !Chance(30)) return;
    const std::int32_t g = Chance(3) ? -1 : Random(0, groups - 1);
    const std::int32_t pages = g == -1 ? 0 : Group(g).Pages().Count();
    Doc->SetActive(g, pages && Chance(80) ? Random(0, pages - 1) : -1);
  }

  // The editor's selection is the active item's remembered one.
  std::pair<std::int32_t, std::int32_t> ActiveSelection() {
    if (TZBDPage* page = Doc->ActivePageObject()) return {page->SelStart(), page->SelLength()};
    if (TZBDGroup* group = Doc->ActiveGroupObject()) return {group->SelStart(), group->SelLength()};
    return {0, 0};
  }
  std::int32_t ActiveTextLength() {
    if (TZBDPage* page = Doc->ActivePageObject())
      return static_cast<std::int32_t>(page->Text().size());
    if (TZBDGroup* group = Doc->ActiveGroupObject())
      return static_cast<std::int32_t>(group->Text().size());
    return 0;
  }

  // One random change through the document's operations, 27 kinds plus undo and redo.
  void RandomStep() {
    auto [start, selection] = ActiveSelection();
    if (Chance(3)) start = ActiveTextLength() + Random(1, 3);  // a range the text lacks
    // Backspace and Delete with a selection remove the selection.
    const std::int32_t keyLength = Random(1, 2);
    const TDeleteKind backward = selection ? dkSelection : dkBackward;
    const TDeleteKind forward = selection ? dkSelection : dkForward;
    const std::int32_t groups = Doc->Groups().Count();
    const std::int32_t target = groups ? Random(0, groups - 1) : 0;
    const std::int32_t targetPage = groups ? Random(-1, Group(target).Pages().Count() - 1) : -1;
    Prompts.Answers = {Chance(70) ? TMsgResult::Yes : TMsgResult::No};

    const std::function<void()> steps[] = {
        [&] { Doc->TypeText(start, selection, Chance(80) ? "k" : RandomText(4)); },
        [&] { Doc->AutoComplete(start, selection, "- "); },
        [&] { Doc->InsertText(start, selection, RandomText(5)); },
        [&] { Doc->ReplaceText(start, selection, RandomText(3)); },
        [&] { Doc->DeleteText(start, selection ? selection : keyLength, backward); },
        [&] { Doc->DeleteText(start, selection ? selection : keyLength, forward); },
        [&] { Doc->DeleteText(start, selection, dkSelection); },
        [&] { Doc->CutText(start, selection); },
        [&] { Doc->CopyText(start, selection); },
        [&] { Doc->PasteText(start, selection); },
        [&] { Doc->NewPage(); },
        [&] { Doc->RenamePage(RandomText(5)); },
        [&] { Doc->DeletePage(); },
        [&] { Doc->MovePageUp(); },
        [&] { Doc->MovePageDown(); },
        [&] { Doc->DragPage(target, targetPage, Chance(30)); },
        [&] { Doc->CutPage(); },
        [&] { Doc->CopyPage(); },
        [&] { Doc->PastePage(); },
        [&] { Doc->NewGroup(); },
        [&] { Doc->RenameGroup(RandomText(5)); },
        [&] { Doc->TagGroup(static_cast<std::uint8_t>(Random(0, 6))); },
        [&] { Doc->DeleteGroup(); },
        [&] { Doc->MoveGroupUp(); },
        [&] { Doc->MoveGroupDown(); },
        [&] { Doc->DragGroup(target, Chance(30)); },
        [&] { Doc->CutGroup(); },
        [&] { Doc->CopyGroup(); },
        [&] { Doc->PasteGroup(); },
        [&] { Doc->Undo(); },
        [&] { Doc->Redo(); },
        [&] { Clipboard.SetText(RandomText(6)); },
        [&] {
          Clipboard.SetBlock(Chance(50) ? PageClipboardFormat : GroupClipboardFormat,
                             RandomText(9));
        },
    };
    const std::int32_t kind = Random(0, static_cast<std::int32_t>(std::size(steps)) - 1);

    // Operations on an item that does not exist (no active page, no group) may fail; they
    // must then have changed nothing.
    const std::string before = DumpContent(*Doc);
    const std::size_t undoEntries = Doc->UndoList().size();
    try {
      steps[kind]();
    } catch (const std::exception& e) {
      EXPECT_EQ(DumpContent(*Doc), before) << "step kind " << kind << " failed: " << e.what();
      EXPECT_EQ(Doc->UndoList().size(), undoEntries) << "step kind " << kind;
    }
  }

  std::mt19937 Rng{GetParam()};
};

TEST_P(UndoPropertyTest, UndoingEverythingRestoresTheStartAndRedoingTheEnd) {
  Settings.Set("UndoLimit", 1000000);
  Settings.SetBool("ConfirmPageDeletion", Chance(50));
  Settings.SetBool("ConfirmFolderDeletion", Chance(50));
  BuildRandomDocument();
  Doc->SetActive(0, -1);
  const std::string start = DumpContent(*Doc);

  for (int i = 0; i < 600 && !HasFailure(); ++i) {
    MaybeMoveTheSelection();
    RandomStep();
    ExpectModelInvariants(*Doc);
  }
  ASSERT_FALSE(HasFailure());
  const std::string end = DumpContent(*Doc);
  // Steps undone during the run and not redone wait below the ones undone now.
  const std::size_t performed = Doc->UndoList().size();

  while (Doc->CanUndo()) {
    const std::size_t entries = Doc->UndoList().size();
    ASSERT_NO_THROW(Doc->Undo());
    ASSERT_EQ(Doc->UndoList().size(), entries - 1) << "an undo was refused";
    ExpectModelInvariants(*Doc);
  }
  EXPECT_EQ(DumpContent(*Doc), start);

  Prompts.Answers.clear();
  Prompts.Default = TMsgResult::Yes;
  for (std::size_t i = 0; i < performed; ++i) {
    const std::size_t entries = Doc->RedoList().size();
    ASSERT_NO_THROW(Doc->Redo());
    ASSERT_EQ(Doc->RedoList().size(), entries - 1) << "a redo was refused";
    ExpectModelInvariants(*Doc);
  }
  EXPECT_EQ(DumpContent(*Doc), end);
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoPropertyTest, ::testing::Range<std::uint32_t>(1, 21));

}  // namespace
