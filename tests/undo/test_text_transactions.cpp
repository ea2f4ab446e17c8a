// The eight text transactions: the text, caret and selection after perform, undo and redo,
// the clipboard, the names and descriptions, and what the listener hears.
#include <functional>

#include "UndoTestSupport.h"
#include "undo/Tr_Text.h"

namespace {

using Lines = std::vector<std::string>;

class TextTest : public UndoTest {
 protected:
  void SetUp() override { UsePage("abcdefgh"); }
  void UsePage(const std::string& text) {
    Build({{"G", {{"A", text}, {"B", "other"}}, true, 0, "group text"}});
    Activate(0, 0);
  }
  struct TState {
    std::string Text;
    std::int32_t SelStart, SelLength;
    bool operator==(const TState&) const = default;
  };
  TState Item(std::int32_t g, std::int32_t p) {
    if (p == -1) return {Group(g).Text(), Group(g).SelStart(), Group(g).SelLength()};
    return {Page(g, p).Text(), Page(g, p).SelStart(), Page(g, p).SelLength()};
  }
};

// The five classes that put a text in place of a range share one behaviour.
TEST_F(TextTest, ReplacingFamilyPerformsUndoesAndRedoes) {
  using Op = std::function<void(TAppDocument&, const std::string&)>;
  struct Case {
    const char* Name;
    Op Run;
  };
  const Case cases[] = {
      {"Psaní", [](TAppDocument& d, const std::string& t) { d.TypeText(4, 3, t); }},
      {"Automatické vložení",
       [](TAppDocument& d, const std::string& t) { d.AutoComplete(4, 3, t); }},
      {"Vložení", [](TAppDocument& d, const std::string& t) { d.InsertText(4, 3, t); }},
      {"Náhrada", [](TAppDocument& d, const std::string& t) { d.ReplaceText(4, 3, t); }},
      {"Vložení",
       [this](TAppDocument& d, const std::string& t) {
         Clipboard.SetText(t);
         d.PasteText(4, 3);
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    c.Run(*Doc, "xy");
    const auto& t = dynamic_cast<const TReplacingTextTransaction&>(*Doc->UndoList().front());
    EXPECT_EQ(t.GetName(), c.Name);
    EXPECT_EQ(t.Position(), 4);
    EXPECT_EQ(t.Length(), 3);
    EXPECT_EQ(t.OldText(), "efg");
    EXPECT_EQ(t.NewText(), "xy");
    EXPECT_EQ(Item(0, 0), (TState{"abcdxyh", 6, 0})) << c.Name;

    Activate(0, 1);
    Doc->Undo();
    EXPECT_EQ(Active(), std::make_pair(0, 0)) << c.Name;
    EXPECT_EQ(Item(0, 0), (TState{"abcdefgh", 4, 3})) << c.Name;

    Activate(0, 1);
    Doc->Redo();
    EXPECT_EQ(Active(), std::make_pair(0, 0)) << c.Name;
    EXPECT_EQ(Item(0, 0), (TState{"abcdxyh", 6, 0})) << c.Name;
  }
}

TEST_F(TextTest, TwoKeysOnAnEmptyPageUndoneAtOnce) {
  UsePage("");
  Doc->TypeText(0, 0, "a");
  Doc->TypeText(1, 0, "b");
  EXPECT_EQ(Item(0, 0), (TState{"ab", 2, 0}));
  Doc->Undo();
  EXPECT_EQ(Item(0, 0), (TState{"", 0, 0}));
  EXPECT_FALSE(Doc->CanUndo());
}

TEST_F(TextTest, DeletionsOfEachKind) {
  struct Case {
    TDeleteKind Kind;
    std::int32_t Position, Length;
    std::string Deleted;
    TState AfterPerform, AfterUndo;
  };
  const Case cases[] = {
      {dkBackward, 6, 2, "ef", {"abcdgh", 4, 0}, {"abcdefgh", 6, 0}},
      {dkForward, 2, 2, "cd", {"abefgh", 2, 0}, {"abcdefgh", 2, 0}},
      {dkSelection, 2, 2, "cd", {"abefgh", 2, 0}, {"abcdefgh", 2, 2}},
  };
  for (const Case& c : cases) {
    SetUp();
    Doc->DeleteText(c.Position, c.Length, c.Kind);
    const auto& t = dynamic_cast<const TDeleteTextTransaction&>(*Doc->UndoList().front());
    EXPECT_EQ(t.DeletedText(), c.Deleted);
    EXPECT_EQ(Item(0, 0), c.AfterPerform) << int(c.Kind);
    Doc->Undo();
    EXPECT_EQ(Item(0, 0), c.AfterUndo) << int(c.Kind);
    Doc->Redo();
    EXPECT_EQ(Item(0, 0), c.AfterPerform) << int(c.Kind);
  }
}

TEST_F(TextTest, BackspaceOverALineBreakRemovesBothCharacters) {
  UsePage("ab\r\ncd");
  Doc->DeleteText(4, 2, dkBackward);
  EXPECT_EQ(Item(0, 0), (TState{"abcd", 2, 0}));
  Doc->Undo();
  EXPECT_EQ(Item(0, 0), (TState{"ab\r\ncd", 4, 0}));
}

// Offsets outside the text would garble it and its undo; the editor never passes them.
TEST_F(TextTest, RangesOutsideTheTextAreRefused) {
  const std::function<void()> steps[] = {
      [this] { Doc->TypeText(7, 5, "x"); },
      [this] { Doc->InsertText(9, 0, "x"); },
      [this] { Doc->ReplaceText(-1, 1, "x"); },
      [this] { Doc->DeleteText(1, 2, dkBackward); },
      [this] { Doc->DeleteText(7, 2, dkForward); },
      [this] { Doc->DeleteText(0, -1, dkSelection); },
      [this] { Doc->DeleteText(0, 1, static_cast<TDeleteKind>(3)); },
      [this] { Doc->CutText(6, 3); },
      [this] { Doc->CopyText(8, 1); },
  };
  Page(0, 0).SetSelStart(3);
  for (const auto& step : steps) {
    step();
    EXPECT_EQ(Item(0, 0), (TState{"abcdefgh", 3, 0}));
    EXPECT_FALSE(Doc->CanUndo());
    EXPECT_FALSE(Clipboard.HasText());
  }
}

TEST_F(TextTest, CutPutsTheTextOnTheClipboardAndUndoKeepsIt) {
  UsePage("abcd");
  Doc->CutText(1, 2);
  EXPECT_EQ(Item(0, 0), (TState{"ad", 1, 0}));
  EXPECT_EQ(Clipboard.Text(), "bc");
  Clipboard.SetText("later");
  Doc->Undo();
  EXPECT_EQ(Item(0, 0), (TState{"abcd", 1, 2}));
  EXPECT_EQ(Clipboard.Text(), "later");
  Doc->Redo();
  EXPECT_EQ(Item(0, 0), (TState{"ad", 1, 0}));
  EXPECT_EQ(Clipboard.Text(), "bc");
}

TEST_F(TextTest, CopyIsRecordedAndItsUndoOnlySelects) {
  Clipboard.SetBlock("application/x-zabo-page-1", "x");
  Doc->CopyText(2, 3);
  EXPECT_EQ(Clipboard.Text(), "cde");
  EXPECT_FALSE(Clipboard.HasFormat("application/x-zabo-page-1"));
  EXPECT_EQ(Doc->UndoName(), "Kopírování");
  EXPECT_EQ(Doc->UndoList().front()->GetDescription(), "Kopírování \"cde\"");
  EXPECT_EQ(Item(0, 0), (TState{"abcdefgh", 2, 3}));

  Page(0, 0).SetSelStart(0);
  Page(0, 0).SetSelLength(0);
  Activate(0, 1);
  Doc->Undo();
  EXPECT_EQ(Active(), std::make_pair(0, 0));
  EXPECT_EQ(Item(0, 0), (TState{"abcdefgh", 2, 3}));
}

TEST_F(TextTest, PasteTakesTheClipboardOnceAndPastesNothingWithoutText) {
  Clipboard.SetText("XY");
  Doc->PasteText(1, 0);
  Clipboard.SetText("changed");
  Doc->Undo();
  Doc->Redo();
  EXPECT_EQ(Item(0, 0).Text, "aXYbcdefgh");

  Clipboard.Clear();
  Doc->PasteText(0, 3);  // removes the selection, undoably
  EXPECT_EQ(Item(0, 0), (TState{"bcdefgh", 0, 0}));
  Doc->Undo();
  EXPECT_EQ(Item(0, 0), (TState{"aXYbcdefgh", 0, 3}));
}

TEST_F(TextTest, GroupOwnTextIsEditedAndAnnouncedThroughTheGroup) {
  Activate(0, -1);
  Doc->TypeText(5, 0, "!");
  EXPECT_EQ(Item(0, -1), (TState{"group! text", 6, 0}));
  EXPECT_EQ(Item(0, 0).Text, "abcdefgh");
  EXPECT_EQ(Listener.Take(), (Lines{"GroupText G", "GroupSelStart G"}));

  Activate(0, 0);
  Doc->Undo();
  EXPECT_EQ(Listener.Take(), (Lines{"Active 0 -1", "GroupText G", "GroupSelStart G"}));
  EXPECT_EQ(Item(0, -1), (TState{"group text", 5, 0}));
}

TEST_F(TextTest, WhatTheListenerHearsForASelectionRemovedAndRestored) {
  Page(0, 0).SetSelStart(2);
  Page(0, 0).SetSelLength(2);
  Listener.Take();
  Doc->DeleteText(2, 2, dkSelection);
  EXPECT_EQ(Listener.Take(), (Lines{"PageText A", "PageSelLength A"}));
  Doc->Undo();
  EXPECT_EQ(Listener.Take(), (Lines{"PageText A", "PageSelLength A"}));
  Doc->CutText(0, 1);
  EXPECT_EQ(Listener.Take(), (Lines{"PageText A", "PageSelStart A", "PageSelLength A"}));
}

TEST_F(TextTest, TextEditWithoutActiveGroupIsAnAssertion) {
  Activate(-1, -1);
  EXPECT_THROW(Doc->TypeText(0, 0, "x"), EAssertionFailed);
  EXPECT_THROW(Doc->CopyText(0, 0), EAssertionFailed);
  EXPECT_FALSE(Doc->CanUndo());
}

TEST_F(TextTest, DescriptionsQuoteTheShortenedTextInUtf8) {
  struct Case {
    std::function<void(TAppDocument&)> Run;
    std::string Description;
  };
  const std::string long23 = "abcdefghijklmnopqrstuvw";
  const Case cases[] = {
      {[&](TAppDocument& d) { d.TypeText(0, 0, long23); }, "Psaní \"abcdefghijklmno...\""},
      {[](TAppDocument& d) { d.TypeText(0, 0, "abcdefghijklmno"); }, "Psaní \"abcdefghijklmno\""},
      {[](TAppDocument& d) { d.InsertText(0, 0, "\x9E\xE1k"); }, "Vložení \"žák\""},
      {[](TAppDocument& d) { d.AutoComplete(0, 0, "- "); }, "Automatické vložení \"- \""},
      {[](TAppDocument& d) { d.ReplaceText(0, 3, "0123456789ABCDEFG"); },
       "Náhrada \"abc\" za \"0123456789ABCDE...\""},
      {[](TAppDocument& d) { d.DeleteText(3, 2, dkBackward); }, "Vymazání \"bc\""},
      {[](TAppDocument& d) { d.CutText(0, 2); }, "Vyjmutí \"ab\""},
  };
  for (const Case& c : cases) {
    SetUp();
    c.Run(*Doc);
    EXPECT_EQ(Doc->UndoList().front()->GetDescription(), c.Description);
  }
}

}  // namespace
