// Keys in the editor: what the control shows and what the model holds never part, and the keys
// with their own meaning (underlines, dashes, list continuation, overwrite) edit as intended.
#include <algorithm>
#include <cstring>
#include <random>

#include "EditorPaneFixture.h"
#include "core/SysErrors.h"

namespace {

struct TStep {
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers;
  QString Text;  // typed instead of a key when not empty
};

// Printable ASCII, Czech letters, characters code page 1250 lacks, the editing keys, moves with
// and without Shift (selections), the Insert toggle and undo/redo.
std::vector<TStep> RandomSteps(unsigned seed, int count) {
  static const QString typed[] = {"a",
                                  "Z",
                                  "7",
                                  " ",
                                  "*",
                                  "-",
                                  ")",
                                  "~",
                                  QStringLiteral("ě"),
                                  QStringLiteral("Š"),
                                  QStringLiteral("ř"),
                                  QStringLiteral("ů"),
                                  QStringLiteral("Ž"),
                                  QStringLiteral("€"),
                                  QStringLiteral("ñ"),
                                  QStringLiteral("Ω"),
                                  QStringLiteral("中"),
                                  QStringLiteral("😀")};
  static const TStep keys[] = {
      {Qt::Key_Return, Qt::NoModifier, {}},      {Qt::Key_Return, Qt::NoModifier, {}},
      {Qt::Key_Tab, Qt::NoModifier, {}},         {Qt::Key_Backspace, Qt::NoModifier, {}},
      {Qt::Key_Backspace, Qt::NoModifier, {}},   {Qt::Key_Delete, Qt::NoModifier, {}},
      {Qt::Key_Delete, Qt::NoModifier, {}},      {Qt::Key_Left, Qt::NoModifier, {}},
      {Qt::Key_Right, Qt::NoModifier, {}},       {Qt::Key_Up, Qt::NoModifier, {}},
      {Qt::Key_Down, Qt::NoModifier, {}},        {Qt::Key_Home, Qt::NoModifier, {}},
      {Qt::Key_End, Qt::NoModifier, {}},         {Qt::Key_Left, Qt::ShiftModifier, {}},
      {Qt::Key_Right, Qt::ShiftModifier, {}},    {Qt::Key_Up, Qt::ShiftModifier, {}},
      {Qt::Key_Insert, Qt::NoModifier, {}},      {Qt::Key_Backspace, Qt::AltModifier, {}},
      {Qt::Key_Return, Qt::ControlModifier, {}}, {Qt::Key_A, Qt::ControlModifier, {}},
      {Qt::Key_Return, Qt::ShiftModifier, {}},
  };
  std::mt19937 random(seed);
  std::vector<TStep> steps;
  for (int i = 0; i < count; ++i) {
    if (random() % 2)
      steps.push_back({Qt::Key_unknown, {}, typed[random() % std::size(typed)]});
    else
      steps.push_back(keys[random() % std::size(keys)]);
  }
  return steps;
}

}  // namespace

class EditorMirrorTest : public EditorPaneTest, public testing::WithParamInterface<int> {};

// After every key the model's text equals the control's, and after its release the model also
// knows the control's selection.
TEST_P(EditorMirrorTest, ModelFollowsEveryKeyOfALongRandomSequence) {
  Settings.Set("UndoLimit", 100000);
  Document->SetActive(0, GetParam());
  // Lone CR and LF from a foreign file stay single characters on both sides.
  SetItemText("Lone\rCR and\nLF\r\nsecond line\r\n", 3);
  int undoRedo = 0;
  std::size_t longest = 0;
  std::mt19937 random(17);
  const std::vector<TStep> steps = RandomSteps(1234 + GetParam(), 600);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const TStep& step = steps[i];
    if (!step.Text.isEmpty())
      Type(step.Text);
    else
      Key(step.Key, step.Modifiers);
    if (random() % 23 == 0) {
      Pane->EditRedo();
      ++undoRedo;
    }
    ASSERT_EQ(Editor->Text(), ItemText()) << "step " << i;
    ASSERT_EQ(Editor->SelStart(), ItemSelStart()) << "step " << i;
    ASSERT_EQ(Editor->SelLength(), ItemSelLength()) << "step " << i;
    longest = std::max(longest, ItemText().size());
  }
  EXPECT_GT(undoRedo, 0);
  EXPECT_GT(longest, 60u);
  EXPECT_EQ(ItemText().find('\0'), std::string::npos);
  // Everything typed can be taken back: undoing the whole history restores the start.
  while (Document->CanUndo()) Pane->EditUndo();
  EXPECT_EQ(ItemText(), "Lone\rCR and\nLF\r\nsecond line\r\n");
  EXPECT_EQ(Editor->Text(), ItemText());
}

INSTANTIATE_TEST_SUITE_P(PageAndGroupText, EditorMirrorTest, testing::Values(0, -1),
                         [](const auto& info) { return info.param == 0 ? "Page" : "GroupText"; });

TEST_F(EditorPaneTest, TypingIsOneUndoEntryAndCharactersOutsideTheCodePageBecomeQuestionMarks) {
  Type(QStringLiteral("Dobrý den, 中"));
  EXPECT_EQ(ItemText(), ToModelText(QStringLiteral("Dobrý den, ?")));
  EXPECT_EQ(Editor->Text(), ItemText());
  ASSERT_EQ(Document->UndoList().size(), 1u);
  EXPECT_EQ(Document->UndoName(), "Psaní");
  Pane->EditUndo();
  EXPECT_EQ(ItemText(), "");
  EXPECT_EQ(Editor->Text(), "");
  EXPECT_EQ(Editor->SelStart(), 0);
}

TEST_F(EditorPaneTest, OverwriteModeReplacesTheNextCharacterButKeepsLineBreaks) {
  SetItemText("abc\r\ndef", 0);
  Key(Qt::Key_Insert);
  Type("x");
  EXPECT_EQ(ItemText(), "xbc\r\ndef");
  Key(Qt::Key_End);
  Type("yz");  // at the end of the line the break stays: the line grows
  EXPECT_EQ(ItemText(), "xbcyz\r\ndef");
  EXPECT_EQ(Editor->Text(), ItemText());
  // Enter only moves to the next line's start.
  Key(Qt::Key_Return);
  EXPECT_EQ(ItemText(), "xbcyz\r\ndef");
  EXPECT_EQ(Editor->SelStart(), 7);
  EXPECT_EQ(ItemSelStart(), 7);
  Key(Qt::Key_End);
  Type("g");  // at the end of the text nothing is selected: the character is added
  EXPECT_EQ(ItemText(), "xbcyz\r\ndefg");

  while (Document->CanUndo()) Pane->EditUndo();
  EXPECT_EQ(ItemText(), "abc\r\ndef");
  EXPECT_EQ(Editor->SelStart(), 0);
  EXPECT_EQ(Editor->SelLength(), 1);  // the overwritten letter comes back selected
  Key(Qt::Key_Insert);
  Type("w");
  EXPECT_EQ(ItemText(), "wbc\r\ndef");  // the restored selection is typed over in insert mode
}

TEST_F(EditorPaneTest, BackspaceAndDeleteTakeALineBreakAsOneDeletionOfTwo) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::int32_t Start, Length;
    Qt::Key Key;
    std::string Expected;
    std::int32_t Caret;
  };
  const TCase cases[] = {
      {"backspace at 0", "abc", 0, 0, Qt::Key_Backspace, "abc", 0},
      {"backspace after a break", "ab\r\ncd", 4, 0, Qt::Key_Backspace, "abcd", 2},
      {"backspace on a selection from 0", "abcdef", 0, 3, Qt::Key_Backspace, "def", 0},
      {"backspace after a lone LF", "ab\ncd", 3, 0, Qt::Key_Backspace, "abcd", 2},
      {"delete before a break", "ab\r\ncd", 2, 0, Qt::Key_Delete, "abcd", 2},
      {"delete at the end", "ab", 2, 0, Qt::Key_Delete, "ab", 2},
      {"delete a selection over a break", "ab\r\ncd", 1, 4, Qt::Key_Delete, "ad", 1},
      {"delete before a lone CR", "ab\rcd", 2, 0, Qt::Key_Delete, "abcd", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Document->ClearUndo();
    SetItemText(c.Text, c.Start, c.Length);
    Key(c.Key);
    EXPECT_EQ(ItemText(), c.Expected);
    EXPECT_EQ(Editor->Text(), c.Expected);
    EXPECT_EQ(Editor->SelStart(), c.Caret);
    EXPECT_EQ(Document->UndoList().size(), c.Text == c.Expected ? 0u : 1u);
    Pane->EditUndo();
    EXPECT_EQ(ItemText(), c.Text);
    EXPECT_EQ(Editor->Text(), c.Text);
  }
}

TEST_F(EditorPaneTest, DeleteWithAMouseButtonDownChangesNeitherSide) {
  SetItemText("abc", 1);
  const QPoint point = Control->cursorRect().center();
  QTest::mousePress(Control->viewport(), Qt::LeftButton, {}, point);
  Key(Qt::Key_Delete);
  QTest::mouseRelease(Control->viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(ItemText(), "abc");
  EXPECT_EQ(Editor->Text(), "abc");
}

TEST_F(EditorPaneTest, CtrlEnterUnderlinesTheLine) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::int32_t Caret;
    bool Double;
    std::string Expected;
    std::int32_t ExpectedCaret;
  };
  const TCase cases[] = {
      {"end of a line that is not the last", "abcde\r\nxyz", 5, false, "abcde\r\n-----\r\nxyz", 14},
      {"double, end of a line", "abcde\r\nxyz", 5, true, "abcde\r\n=====\r\n\r\nxyz", 16},
      {"end of the text", "abcde", 5, false, "abcde\r\n-----\r\n", 14},
      {"double, end of the text", "abcde", 5, true, "abcde\r\n=====\r\n\r\n", 16},
      {"start of the line below", "abcde\r\nxyz", 7, false, "abcde\r\n-----\r\nxyz", 14},
      {"double, start of the line below", "abcde\r\n", 7, true, "abcde\r\n=====\r\n\r\n", 16},
      {"start of the text", "abc", 0, false, "\r\nabc", 2},
      {"middle of a line", "abcdef", 3, false, "abc\r\n---def", 8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetItemText(c.Text, c.Caret);
    Key(Qt::Key_Return, c.Double ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    EXPECT_EQ(ItemText(), c.Expected);
    EXPECT_EQ(Editor->Text(), c.Expected);
    EXPECT_EQ(Editor->SelStart(), c.ExpectedCaret);
    EXPECT_EQ(ItemSelStart(), c.ExpectedCaret);
    EXPECT_EQ(Document->UndoName(), "Vložení");
  }
}

TEST_F(EditorPaneTest, CtrlKeypadMinusInsertsDashesAndShiftedKeysRunTheClipboardCommands) {
  SetItemText("ab", 1);
  QTest::keyClick(Control, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(ItemText(), "a--b");
  QTest::keyClick(Control, Qt::Key_Minus,
                  Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
  EXPECT_EQ(ItemText(), "a-----b");
  EXPECT_EQ(Editor->SelStart(), 6);

  Editor->SetSelection(1, 5);
  Key(Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(Clipboard.Text(), "-----");
  Key(Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(ItemText(), "ab");
  Key(Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(ItemText(), "a-----b");
  EXPECT_EQ(Document->UndoName(), "Vložení");
  Key(Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(ItemText(), "ab");
  EXPECT_EQ(Editor->Text(), "ab");
}

TEST(ListContinuationTest, EachKindOfListLineContinues) {
  const std::pair<std::string, std::string> cases[] = {
      {"* item", "* "},
      {"- item", "- "},
      {"b) item", "c) "},
      {"A. item", "B. "},
      {"Y) item", "Z) "},
      {"y. item", "z. "},
      {"Z) item", ""},
      {"z. item", ""},
      {"9. item", "10. "},
      {"9) item", "10) "},
      {"007. item", "8. "},
      {"12)item", ""},
      {"*item", ""},
      {"Ab) item", ""},
      {"", ""},
      {"5.", "6. "},
      {"2147483647. x", "2147483648. "},
  };
  for (const auto& [line, next] : cases) EXPECT_EQ(ListContinuation(line, 0), next) << line;
  // The line is looked at from its start, wherever it stands in the text.
  EXPECT_EQ(ListContinuation("x\r\n3. y", 3), "4. ");
  EXPECT_THROW(ListContinuation("2147483648. x", 0), EConvertError);
}

TEST_F(EditorPaneTest, EnterContinuesAListAsOneAutomaticInsertion) {
  const std::pair<const char*, std::string> cases[] = {
      {"* one", "* one\r\n* "},     {"- one", "- one\r\n- "}, {"b) one", "b) one\r\nc) "},
      {"9. one", "9. one\r\n10. "}, {"Z) one", "Z) one\r\n"},
  };
  for (const auto& [line, expected] : cases) {
    SCOPED_TRACE(line);
    SetItemText(line, static_cast<std::int32_t>(std::strlen(line)));
    Key(Qt::Key_Return);
    EXPECT_EQ(ItemText(), expected);
    EXPECT_EQ(Editor->Text(), expected);
    EXPECT_EQ(Editor->SelStart(), static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(ItemSelStart(), static_cast<std::int32_t>(expected.size()));
  }
  EXPECT_EQ(Document->UndoName(), "Psaní");  // Z) continued nothing

  // In overwrite mode Enter moves onto the next line; a bullet already there is stepped over.
  SetItemText("* a\r\n* b", 3);
  Key(Qt::Key_Return);
  EXPECT_EQ(ItemText(), "* a\r\n* \r\n* b");  // insert mode: a new line of the list
  Key(Qt::Key_Insert);
  SetItemText("* a\r\n* b", 3);
  Key(Qt::Key_Return);
  EXPECT_EQ(ItemText(), "* a\r\n* b");
  EXPECT_EQ(Editor->SelStart(), 7);
  Key(Qt::Key_Insert);

  // Alt+Enter types nothing, so it continues nothing.
  SetItemText("* a", 3);
  Key(Qt::Key_Return, Qt::AltModifier);
  EXPECT_EQ(ItemText(), "* a");

  // Switched off, Enter is only a line break.
  Settings.SetBool("ListAutoComplete", false);
  SetItemText("* a", 3);
  Key(Qt::Key_Return);
  EXPECT_EQ(ItemText(), "* a\r\n");
}

TEST_F(EditorPaneTest, ANumberBeyond32BitsReportsTheConversionErrorAndInsertsNothing) {
  SetItemText("99999999999. x", 14);
  Key(Qt::Key_Return);
  EXPECT_EQ(ItemText(), "99999999999. x\r\n");
  EXPECT_EQ(Editor->Text(), ItemText());
  ASSERT_EQ(ErrorsShown(Prompts), 1u);
  EXPECT_EQ(Prompts.Asked.back().Text, "'99999999999' is not a valid integer value");
  EXPECT_EQ(Document->UndoName(), "Psaní");
}
