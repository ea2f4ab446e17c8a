// The undo history: recording, the three merges, the size limit, Modified, the structure
// brackets, and what an exception or a refusal leaves behind.
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "UndoTestSupport.h"
#include "core/SysErrors.h"
#include "undo/Tr_PagesGroups.h"
#include "undo/Tr_Text.h"

namespace {

using Lines = std::vector<std::string>;
// Sixteen characters, so position 10 holds the 'a'. The fixture puts this text on both pages and
// on the group itself, so each text case has room on either side of its position.
const std::string Digits = "0123456789abcdef";

// Each test starts from one group G with pages A and B, page A active and both history lists
// empty. The loops below call SetUp again between cases, and because Build clears both lists each
// case starts from this state.
class HistoryTest : public UndoTest {
 protected:
  void SetUp() override {
    Build({{"G", {{"A", Digits}, {"B", Digits}}, true, 0, Digits}});
    Activate(0, 0);
  }
  // The undo list's front is its newest entry. A dynamic_cast to a reference throws std::bad_cast
  // when the entry is of another type, so an entry of the wrong kind fails the test.
  template <class T>
  const T& Top() {
    return dynamic_cast<const T&>(*Doc->UndoList().front());
  }
  // Leaves one entry on the redo list.
  void MakeRedoEntry() {
    Doc->RenamePage("renamed");
    Doc->Undo();
    // Later tests rely on this entry to show that a performed step empties the redo list.
    ASSERT_TRUE(Doc->CanRedo());
  }
};

TEST_F(HistoryTest, TypingRunBecomesOneEntryUndoneAtOnce) {
  // Each step starts where the previous one ended (10, then 10+1, then 11+1). That is what lets
  // the three merge into one entry holding the joined "abc" at the first position.
  Doc->TypeText(10, 0, "a");
  Doc->TypeText(11, 0, "b");
  Doc->TypeText(12, 0, "c");
  ASSERT_EQ(Doc->UndoList().size(), 1u);
  EXPECT_EQ(Top<TTypeTextTransaction>().NewText(), "abc");
  EXPECT_EQ(Top<TTypeTextTransaction>().Position(), 10);
  // The letters go in before the 'a' at index 10, giving "0123456789" + "abc" + "abcdef".
  EXPECT_EQ(Page(0, 0).Text(), "0123456789abcabcdef");

  Doc->Undo();
  EXPECT_EQ(Page(0, 0).Text(), Digits);
  // Undo puts the caret back at the start of the run with nothing selected.
  EXPECT_EQ(Page(0, 0).SelStart(), 10);
  EXPECT_EQ(Page(0, 0).SelLength(), 0);
  EXPECT_FALSE(Doc->CanUndo());
}

// A run that began by overwriting a selection still restores what it overwrote.
TEST_F(HistoryTest, TypingRunOverASelectionKeepsTheOverwrittenText) {
  // Replaces "456" (positions 4 to 6) with "x", giving "0123x789abcdef". The "y" at 5 then
  // continues the run.
  Doc->TypeText(4, 3, "x");
  Doc->TypeText(5, 0, "y");
  ASSERT_EQ(Doc->UndoList().size(), 1u);
  EXPECT_EQ(Top<TTypeTextTransaction>().OldText(), "456");
  // The merged entry keeps the first step's overwritten text and length, not the zero length of
  // the second step.
  EXPECT_EQ(Top<TTypeTextTransaction>().Length(), 3);
  EXPECT_EQ(Page(0, 0).Text(), "0123xy789abcdef");

  Doc->Undo();
  EXPECT_EQ(Page(0, 0).Text(), Digits);
  EXPECT_EQ(Page(0, 0).SelStart(), 4);
  // Undo selects the three restored characters again.
  EXPECT_EQ(Page(0, 0).SelLength(), 3);
}

TEST_F(HistoryTest, BackspaceRunKeepsCaretAndTextOrder) {
  // Each Backspace sits one place left of the previous one (10, 9, 8), so it removes '9', then
  // '8', then '7'.
  Doc->DeleteText(10, 1, dkBackward);
  Doc->DeleteText(9, 1, dkBackward);
  Doc->DeleteText(8, 1, dkBackward);
  ASSERT_EQ(Doc->UndoList().size(), 1u);
  const auto& run = Top<TDeleteTextTransaction>();
  // The merged entry keeps the first caret position and stores the removed text in document order,
  // "789", not in the order it was removed.
  EXPECT_EQ(run.Position(), 10);
  EXPECT_EQ(run.Length(), 3);
  EXPECT_EQ(run.DeletedText(), "789");
  EXPECT_EQ(Page(0, 0).Text(), "0123456abcdef");

  Doc->Undo();
  EXPECT_EQ(Page(0, 0).Text(), Digits);
  EXPECT_EQ(Page(0, 0).SelStart(), 10);
  EXPECT_EQ(Page(0, 0).SelLength(), 0);
}

TEST_F(HistoryTest, DeleteKeyRunKeepsTextOrder) {
  // Delete keeps the caret at 10 while the following characters 'a', 'b' and 'c' move into that
  // place one by one.
  for (int i = 0; i < 3; ++i) Doc->DeleteText(10, 1, dkForward);
  ASSERT_EQ(Doc->UndoList().size(), 1u);
  const auto& run = Top<TDeleteTextTransaction>();
  EXPECT_EQ(run.Position(), 10);
  EXPECT_EQ(run.Length(), 3);
  EXPECT_EQ(run.DeletedText(), "abc");

  Doc->Undo();
  EXPECT_EQ(Page(0, 0).Text(), Digits);
  EXPECT_EQ(Page(0, 0).SelStart(), 10);
}

TEST_F(HistoryTest, StepsThatMustNotMerge) {
  using Step = std::function<void()>;
  auto type = [this](std::int32_t at, const char* text) {
    // Capturing by value keeps at and text alive after the factory lambda returns, because the
    // steps only run later in the loop.
    return Step([=, this] { Doc->TypeText(at, 0, text); });
  };
  auto insert = [this](std::int32_t at, const char* text) {
    return Step([=, this] { Doc->InsertText(at, 0, text); });
  };
  auto erase = [this](std::int32_t at, TDeleteKind kind) {
    return Step([=, this] { Doc->DeleteText(at, 1, kind); });
  };
  auto activate = [this](std::int32_t g, std::int32_t p) {
    return Step([=, this] { Activate(g, p); });
  };
  struct Case {
    const char* What;
    std::vector<Step> Steps;
  };
  // Each case records exactly two steps that differ from a mergeable run in the one respect named:
  // position, page, owner of the text, kind of edit or direction of deletion.
  const Case cases[] = {
      {"typing with a gap", {type(10, "a"), type(12, "b")}},
      {"typing on another page where the run would go on",
       {type(10, "a"), activate(0, 1), type(11, "b")}},
      {"page text, then the group's own text", {type(10, "a"), activate(0, -1), type(11, "b")}},
      {"typing, then an insertion", {type(10, "a"), insert(11, "b")}},
      {"insertions", {insert(10, "a"), insert(11, "b")}},
      {"Backspace after Delete", {erase(10, dkForward), erase(10, dkBackward)}},
      {"Delete after Backspace", {erase(10, dkBackward), erase(9, dkForward)}},
      {"Backspace with a gap", {erase(10, dkBackward), erase(8, dkBackward)}},
      {"Delete at another place", {erase(10, dkForward), erase(11, dkForward)}},
      {"selection deletions", {erase(10, dkSelection), erase(10, dkSelection)}},
      {"Backspace on another page", {erase(10, dkBackward), activate(0, 1), erase(9, dkBackward)}},
      {"typing, then Backspace", {type(10, "a"), erase(11, dkBackward)}},
  };
  for (const Case& c : cases) {
    // Rebuilds the document and clears both history lists, so each case counts entries from zero.
    SetUp();
    for (const Step& step : c.Steps) step();
    // Two entries mean the second step started a new entry instead of joining the first.
    EXPECT_EQ(Doc->UndoList().size(), 2u) << c.What;
  }
}

TEST_F(HistoryTest, UndoLimitZeroPerformsButKeepsNothing) {
  MakeRedoEntry();
  // With the limit at zero the step still runs, and it still clears the redo entry left by
  // MakeRedoEntry.
  Settings.Set("UndoLimit", 0);
  Doc->SetModified(false);
  Doc->TypeText(0, 0, "x");
  EXPECT_EQ(Page(0, 0).Text(), "x" + Digits);
  EXPECT_TRUE(Doc->Modified());
  EXPECT_FALSE(Doc->CanRedo());
  EXPECT_FALSE(Doc->CanUndo());
}

TEST_F(HistoryTest, LoweredLimitTrimsOnlyAtTheNextExecuteAndDropsTheOldest) {
  // Five renames leave five entries. Lowering the limit afterwards removes none of them yet.
  for (const char* name : {"1", "2", "3", "4", "5"}) Doc->RenamePage(name);
  Settings.Set("UndoLimit", 2);
  Doc->Undo();
  Doc->Undo();
  Doc->Undo();
  EXPECT_EQ(Page(0, 0).Name(), "2");
  EXPECT_EQ(Doc->UndoList().size(), 2u);
  EXPECT_EQ(Doc->RedoList().size(), 3u);
  Doc->Redo();
  EXPECT_EQ(Doc->UndoList().size(), 3u);  // Redo does not trim

  // The new step clears the three redo entries. It then trims the four undo entries (1, 2, 3, 6)
  // to two by dropping the oldest, which keeps "6" and "3".
  Doc->RenamePage("6");
  ASSERT_EQ(Doc->UndoList().size(), 2u);
  EXPECT_EQ(dynamic_cast<const TRenamePageTransaction&>(*Doc->UndoList()[0]).NewName(), "6");
  EXPECT_EQ(dynamic_cast<const TRenamePageTransaction&>(*Doc->UndoList()[1]).NewName(), "3");
  EXPECT_FALSE(Doc->CanRedo());
}

// The limit is asked for again on every pass of the trim, so a value that changes while the
// list shrinks is obeyed.
TEST_F(HistoryTest, TrimReadsTheLimitOnEveryPass) {
  // Returns one less on each read of UndoLimit. It starts at 100, so the first three renames keep
  // everything.
  struct TFallingLimit : TMapSettings {
    std::int32_t GetInt(const std::string& key) const override {
      return key == "UndoLimit" ? Next-- : TMapSettings::GetInt(key);
    }
    mutable std::int32_t Next = 100;
  } falling;
  Doc->SetServices({&Prompts, &Clipboard, &falling, &Ticks});
  for (const char* name : {"1", "2", "3"}) Doc->RenamePage(name);
  // Against 4, 3, 2 and 1 entries, the reads 3, 2, 1 and 0 each remove one more entry. A fixed
  // limit of 3 would have left three entries, but here the list ends empty.
  falling.Next = 3;
  Doc->RenamePage("4");  // 4 entries: limits 3, 2, 1, 0 are read in turn
  EXPECT_FALSE(Doc->CanUndo());
}

TEST_F(HistoryTest, NegativeLimitEmptiesTheListAndStops) {
  // A negative limit still lets the step run, but no entry is kept.
  Settings.Set("UndoLimit", -3);
  Doc->RenamePage("x");
  EXPECT_EQ(Page(0, 0).Name(), "x");
  EXPECT_FALSE(Doc->CanUndo());
}

TEST_F(HistoryTest, CopiesDoNotMarkTheDocumentModifiedWhenPerformed) {
  struct Case {
    const char* What;
    std::function<void(TAppDocument&)> Run;
    // The expected Modified after perform, after undo and after redo, each read after Modified was
    // reset to false.
    bool AfterPerform, AfterUndo, AfterRedo;
  };
  // A text copy never marks the document. Page and group copies mark it only when undone or
  // redone, and a rename marks it every time.
  const Case cases[] = {
      {"text copy", [](TAppDocument& d) { d.CopyText(2, 3); }, false, false, false},
      {"page copy", [](TAppDocument& d) { d.CopyPage(); }, false, true, true},
      {"group copy", [](TAppDocument& d) { d.CopyGroup(); }, false, true, true},
      {"page rename", [](TAppDocument& d) { d.RenamePage("x"); }, true, true, true},
  };
  for (const Case& c : cases) {
    SetUp();
    MakeRedoEntry();
    Doc->SetModified(false);
    c.Run(*Doc);
    EXPECT_EQ(Doc->Modified(), c.AfterPerform) << c.What;
    EXPECT_FALSE(Doc->CanRedo()) << c.What << ": a performed step empties the redo list";
    Doc->SetModified(false);
    Doc->Undo();
    EXPECT_EQ(Doc->Modified(), c.AfterUndo) << c.What;
    Doc->SetModified(false);
    Doc->Redo();
    EXPECT_EQ(Doc->Modified(), c.AfterRedo) << c.What;
  }
}

TEST_F(HistoryTest, RefusedStepsLeaveEverythingAndStillPairTheBrackets) {
  // Typing and then undoing leaves one redo entry. Its address is kept to show that the refusals
  // below leave that very entry in place.
  Doc->TypeText(0, 0, "x");
  Doc->Undo();
  Doc->SetModified(false);
  Listener.Take();
  const TTransaction* redoTop = Doc->RedoList().back().get();

  Doc->MovePageUp();  // the first page: refused, structural
  // Even a refused structural step sends a matching pair of structure notifications.
  EXPECT_EQ(Listener.Take(), (Lines{"StructureChanging", "StructureChanged"}));
  Doc->DeleteText(0, 1, static_cast<TDeleteKind>(7));  // refused, not structural
  // A refused text step with a delete kind outside the named ones sends nothing at all.
  EXPECT_EQ(Listener.Take(), Lines{});

  // Neither refusal recorded an entry, touched the redo list, marked the document, or changed any
  // text or page order.
  EXPECT_FALSE(Doc->CanUndo());
  ASSERT_EQ(Doc->RedoList().size(), 1u);
  EXPECT_EQ(Doc->RedoList().back().get(), redoTop);
  EXPECT_FALSE(Doc->Modified());
  EXPECT_EQ(PageNames(0), "A B");
  EXPECT_EQ(Page(0, 0).Text(), Digits);
}

// A transaction whose steps do what the test says, and which counts its destruction.
class TProbeTransaction : public TTransaction {
 public:
  // Done makes a step succeed, Refused makes it return false, and Throws makes it throw
  // std::runtime_error.
  enum TOutcome { Done, Refused, Throws };
  TProbeTransaction(TAppDocument* document, int* destroyed, TOutcome perform, TOutcome undo,
                    TOutcome redo)
      : TTransaction(document),
        FDestroyed(destroyed),
        FPerform(perform),
        FUndo(undo),
        FRedo(redo) {}
  // Counts into the caller's int, so a test can see exactly when the history deletes the entry.
  ~TProbeTransaction() override { ++*FDestroyed; }
  std::string GetName() const override { return "probe"; }
  std::string GetDescription() const override { return "probe"; }
  bool Perform() override { return Run(FPerform); }
  bool Undo() override { return Run(FUndo); }
  bool Redo() override { return Run(FRedo); }

 private:
  static bool Run(TOutcome outcome) {
    if (outcome == Throws) throw std::runtime_error("probe failed");
    return outcome == Done;
  }
  int* FDestroyed;
  TOutcome FPerform, FUndo, FRedo;
};

TEST_F(HistoryTest, ExceptionInPerformDestroysTheTransactionAndKeepsTheHistory) {
  // The rename/undo pair and the typing leave one undo entry. Because typing clears the redo list,
  // no redo entry remains.
  MakeRedoEntry();
  Doc->TypeText(0, 0, "x");
  Doc->SetModified(false);
  const TTransaction* undoTop = Doc->UndoList().front().get();
  int destroyed = 0;
  auto probe =
      std::make_unique<TProbeTransaction>(Doc.get(), &destroyed, TProbeTransaction::Throws,
                                          TProbeTransaction::Done, TProbeTransaction::Done);
  // Execute takes ownership. When Perform throws, the exception reaches the caller and the
  // transaction is deleted exactly once.
  EXPECT_THROW(Doc->Execute(std::move(probe)), std::runtime_error);
  EXPECT_EQ(destroyed, 1);
  ASSERT_EQ(Doc->UndoList().size(), 1u);
  // The entry that was on top before is still the only one.
  EXPECT_EQ(Doc->UndoList().front().get(), undoTop);
  EXPECT_FALSE(Doc->CanRedo());
  EXPECT_FALSE(Doc->Modified());
}

TEST_F(HistoryTest, RefusedOrFailedUndoAndRedoLeaveTheEntryOnTop) {
  using O = TProbeTransaction::TOutcome;
  struct Case {
    bool Redo;
    O Outcome;
  };
  // The four cases are: undo refused, undo throws, redo refused and redo throws.
  for (Case c : {Case{false, O::Refused}, Case{false, O::Throws}, Case{true, O::Refused},
                 Case{true, O::Throws}}) {
    SetUp();
    int destroyed = 0;
    // Perform always succeeds. Only the step under test gets the failing outcome; the other stays
    // Done, so a redo case can first be undone.
    Doc->Execute(std::make_unique<TProbeTransaction>(Doc.get(), &destroyed, O::Done,
                                                     c.Redo ? O::Done : c.Outcome,
                                                     c.Redo ? c.Outcome : O::Done));
    if (c.Redo) Doc->Undo();
    Doc->SetModified(false);
    auto step = [&] { c.Redo ? Doc->Redo() : Doc->Undo(); };
    if (c.Outcome == O::Throws)
      EXPECT_THROW(step(), std::runtime_error);
    else
      step();
    const std::string what =
        std::string(c.Redo ? "redo " : "undo ") + (c.Outcome == O::Throws ? "throws" : "refused");
    // The entry stays in the list it was in: the undo list after a failed undo, the redo list
    // after a failed redo. Nothing moves across.
    EXPECT_EQ(Doc->UndoList().size(), c.Redo ? 0u : 1u) << what;
    EXPECT_EQ(Doc->RedoList().size(), c.Redo ? 1u : 0u) << what;
    EXPECT_FALSE(Doc->Modified()) << what;
    // A failure does not delete the entry. Only clearing the lists does, which the counter shows
    // by going from 0 to 1.
    EXPECT_EQ(destroyed, 0) << what;
    Doc->ClearUndo();
    Doc->ClearRedo();
    EXPECT_EQ(destroyed, 1) << what;
  }
}

// A real structural step that fails halfway through the list code: the tree must not stay
// frozen.
TEST_F(HistoryTest, StructureBracketsArePairedWhenAStepThrows) {
  // Perform: a page index that does not exist.
  EXPECT_THROW(Doc->Execute(std::make_unique<TMovePageUpTransaction>(Doc.get(), 0, 7)), EListError);
  // Moving page 7 throws from the list code, yet the pair of structure notifications is complete
  // and no entry is recorded.
  EXPECT_EQ(Listener.Take(), (Lines{"StructureChanging", "StructureChanged"}));
  EXPECT_FALSE(Doc->CanUndo());

  // Undo: the pages the step expects were removed behind the history's back.
  Activate(0, -1);
  // With the group node active, NewPage adds a page to G. Clearing the pages directly then removes
  // what its undo expects to delete.
  Doc->NewPage();
  Group(0).Pages().Clear();
  Listener.Take();
  EXPECT_THROW(Doc->Undo(), EListError);
  EXPECT_EQ(Listener.Take(), (Lines{"StructureChanging", "StructureChanged"}));
  // The failed undo keeps the entry on the undo list.
  EXPECT_EQ(Doc->UndoList().size(), 1u);

  // Redo: the same for the way forward.
  Build({{"G", {{"A", ""}, {"B", ""}, {"C", ""}}}});
  // The new page goes after C. Undoing it moves the entry to the redo list, and then the pages are
  // cleared again.
  Activate(0, 2);
  Doc->NewPage();
  Doc->Undo();
  Group(0).Pages().Clear();
  Listener.Take();
  EXPECT_THROW(Doc->Redo(), EListError);
  // Redo announces the new page's name before the list code throws, and the closing notification
  // still follows.
  EXPECT_EQ(Listener.Take(),
            (Lines{"StructureChanging", "PageName Nov\xE1 str\xE1nka", "StructureChanged"}));
  EXPECT_EQ(Doc->RedoList().size(), 1u);
}

TEST_F(HistoryTest, NamesOfTheTopEntries) {
  // Empty lists give empty names.
  EXPECT_EQ(Doc->UndoName(), "");
  EXPECT_EQ(Doc->RedoName(), "");
  Doc->TypeText(0, 0, "x");
  Doc->RenamePage("y");
  // The undo name is the name of the newest undo entry.
  EXPECT_EQ(Doc->UndoName(), "Přejmenování stránky");
  Doc->Undo();
  Doc->Undo();
  // The redo list's top is its last entry: the step undone most recently.
  EXPECT_EQ(Doc->RedoName(), "Psaní");
  Doc->Redo();
  // Redoing the typing moves it back to the undo list, so the rename is now the top of the redo
  // list.
  EXPECT_EQ(Doc->RedoName(), "Přejmenování stránky");
  EXPECT_EQ(Doc->UndoName(), "Psaní");
}

TEST_F(HistoryTest, StructuralTransactionsAreExactlyTheFourteen) {
  TAppDocument* d = Doc.get();
  struct Case {
    std::unique_ptr<TTransaction> T;
    bool Structural;
  };
  std::vector<Case> cases;
  // Takes ownership of each raw pointer so every object is deleted at the end. None of them is
  // executed.
  auto add = [&](TTransaction* t, bool structural) {
    cases.push_back({std::unique_ptr<TTransaction>(t), structural});
  };
  add(new TTypeTextTransaction(d, 0, 0, 0, 0, "x"), false);
  add(new TAutoCompleteTransaction(d, 0, 0, 0, 0, "x"), false);
  add(new TInsertTextTransaction(d, 0, 0, 0, 0, "x"), false);
  add(new TReplaceTextTransaction(d, 0, 0, 0, 0, "x"), false);
  add(new TDeleteTextTransaction(d, 0, 0, 0, 0, dkForward), false);
  add(new TCutTextTransaction(d, 0, 0, 0, 0), false);
  add(new TCopyTextTransaction(d, 0, 0, 0, 0), false);
  add(new TPasteTextTransaction(d, 0, 0, 0, 0), false);
  add(new TNewPageTransaction(d, 0, 0), true);
  add(new TRenamePageTransaction(d, 0, 0, "x"), false);
  add(new TDeletePageTransaction(d, 0, 0), true);
  add(new TMovePageUpTransaction(d, 0, 0), true);
  add(new TMovePageDownTransaction(d, 0, 0), true);
  add(new TDragPageTransaction(d, 0, 0, 0, 1, false), true);
  add(new TCutPageTransaction(d, 0, 0), true);
  add(new TCopyPageTransaction(d, 0, 0), false);
  add(new TPastePageTransaction(d, 0, 0), true);
  add(new TNewGroupTransaction(d, 0), true);
  add(new TRenameGroupTransaction(d, 0, "x"), false);
  add(new TTagGroupTransaction(d, 0, 1), false);
  add(new TDeleteGroupTransaction(d, 0), true);
  add(new TMoveGroupUpTransaction(d, 0), true);
  add(new TMoveGroupDownTransaction(d, 0), true);
  add(new TDragGroupTransaction(d, 0, 0, true), true);
  add(new TCutGroupTransaction(d, 0), true);
  add(new TCopyGroupTransaction(d, 0), false);
  add(new TPasteGroupTransaction(d, 0), true);
  // Fourteen of these 27 are structural: the seven page steps and the seven group steps that add,
  // delete, move, drag, cut or paste an item. Text steps, renames, tags and copies are not
  // structural.
  ASSERT_EQ(cases.size(), 27u);
  for (const Case& c : cases)
    EXPECT_EQ(TAppDocument::IsStructuralTransaction(*c.T), c.Structural) << c.T->GetName();
}

TEST(ShortenTextTest, CutsAfterFifteenCharacters) {
  struct Case {
    std::string In, Out;
  };
  // Text of up to fifteen characters comes back unchanged. Longer text keeps its first fifteen and
  // gains "...", so 16 and 23 characters give the same result. The last case is 16 bytes, so byte
  // fifteen is kept and byte sixteen dropped.
  const Case cases[] = {
      {"", ""},
      {"abcdefghijklmno", "abcdefghijklmno"},
      {"abcdefghijklmnop", "abcdefghijklmno..."},
      {"abcdefghijklmnopqrstuvw", "abcdefghijklmno..."},
      {std::string(14, 'a') + "\xE8\xE9", std::string(14, 'a') + "\xE8..."},  // bytes, not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenText(c.In), c.Out) << c.In;
}

TEST_F(HistoryTest, SavingEmptiesTheUndoListOnlyWhenAskedAndNewAndLoadEmptyBoth) {
  // A file in the test's temporary folder; it is removed again below.
  const std::string path = ::testing::TempDir() + "history_save.zbd";
  Doc->SetFileName(path);
  // Runs first with the setting off, then on. Each pass adds two renames and undoes one before
  // saving.
  for (bool reset : {false, true}) {
    Settings.SetBool("ResetUndoAfterSave", reset);
    Doc->RenamePage("x");
    Doc->RenamePage("y");
    Doc->Undo();
    Doc->SaveDocument();
    // Only with the setting on does saving empty the undo list. In both passes the redo list
    // survives.
    EXPECT_EQ(Doc->CanUndo(), !reset);
    ASSERT_TRUE(Doc->CanRedo());
    Doc->Redo();
    EXPECT_EQ(Page(0, 0).Name(), "y");
  }
  Doc->Undo();
  // Loading a document and starting a new one each empty both lists.
  Doc->LoadDocument();
  EXPECT_FALSE(Doc->CanUndo() || Doc->CanRedo());
  Doc->RenamePage("z");
  Doc->NewDocument();
  EXPECT_FALSE(Doc->CanUndo() || Doc->CanRedo());
  std::remove(path.c_str());

  // A save that fails keeps every step, even when saving is to empty the list.
  Doc->RenamePage("w");
  // Saving into a folder that does not exist throws. ResetUndoAfterSave is still on from the loop,
  // yet the entry stays.
  Doc->SetFileName(::testing::TempDir() + "no such folder/history_save.zbd");
  EXPECT_ANY_THROW(Doc->SaveDocument());
  EXPECT_TRUE(Doc->CanUndo());
}

}  // namespace
