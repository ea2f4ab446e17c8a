#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <random>
#include <vector>

#include "core/Cp1250.h"
#include "ui/EditorAdapter.h"

namespace {

const QString Cr{QChar(CrPlaceholder)};
const QString Lf{QChar(LfPlaceholder)};
const QString Break{QChar(QChar::ParagraphSeparator)};

std::string Czech(std::string_view utf8) {
  return Utf8ToCp1250(utf8);
}

// Offsets of the CR of every CR LF pair, scanning left to right as the model reads them.
std::vector<int> PairStarts(const std::string& text) {
  std::vector<int> starts;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\r' && text[i + 1] == '\n') starts.push_back(static_cast<int>(i++));
  return starts;
}

// The control position of a model offset, counted the slow way.
int ReferenceControl(const std::string& text, int offset) {
  int pairs = 0;
  for (int start : PairStarts(text))
    if (start < offset) ++pairs;
  return offset - pairs;
}

// Text from the desktop and the document bytes it must become.
struct UnicodeCase {
  const char* name;
  QString text;
  std::string expected;
};

class EditorTest : public ::testing::Test {
 protected:
  EditorTest() {
    Edit.resize(320, 200);
    Edit.OnKeyPress = [this](char& byte) { Told += byte; };
  }

  // A fresh text, and nothing told yet.
  void Start(const std::string& text) {
    Adapter.SetText(text);
    Told.clear();
  }

  void Type(const QString& text) {
    QTest::sendKeyEvent(QTest::Click, &Edit, Qt::Key_unknown, text, Qt::NoModifier);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&Edit, key, modifiers);
  }
  QString ControlText() const { return Edit.document()->toRawText(); }

  TPageTextEdit Edit;
  TEditorAdapter Adapter{&Edit};
  std::string Told;  // the bytes OnKeyPress was given
};

// ---- Text both ways ----

struct TextCase {
  const char* name;
  std::string model;
  QString control;
};

TEST_F(EditorTest, TextShowsLineBreaksAsBlocksAndLoneCrLfAsPlaceholdersAndComesBackUnchanged) {
  const std::vector<TextCase> cases = {
      {"empty", "", ""},
      {"plain", "abc", "abc"},
      {"line break", "a\r\nb", "a" + Break + "b"},
      {"only a break", "\r\n", Break},
      {"two breaks", "\r\n\r\n", Break + Break},
      {"lone CR", "a\rb", "a" + Cr + "b"},
      {"lone LF", "a\nb", "a" + Lf + "b"},
      {"LF CR is no break", "\n\r", Lf + Cr},
      {"CR before a break", "\r\r\n", Cr + Break},
      {"LF after a break", "\r\n\n", Break + Lf},
      {"trailing CR", "x\r", "x" + Cr},
      {"Czech", Czech("Příliš žluťoučký kůň\r\núpěl ďábelské ódy"),
       QString::fromUtf8("Příliš žluťoučký kůň") + Break + QString::fromUtf8("úpěl ďábelské ódy")},
      {"no-break space stays",
       "a\xA0"
       "b",
       QString::fromUtf8("a\u00A0b")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Adapter.SetText(c.model);
    EXPECT_EQ(ControlText(), c.control);
    EXPECT_EQ(Adapter.Text(), c.model);
    EXPECT_EQ(Adapter.TextLength(), static_cast<int>(c.model.size()));
    EXPECT_EQ(Edit.document()->blockCount(), static_cast<int>(PairStarts(c.model).size()) + 1);
  }
}

TEST_F(EditorTest, EveryByteIsOneCharacterAndRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string reversed(all.rbegin(), all.rend());
  std::string separated;
  for (int b = 0; b < 256; ++b) separated += std::string(1, static_cast<char>(b)) + "\r\n";

  for (const std::string& text : {all, reversed, separated}) {
    Adapter.SetText(text);
    EXPECT_EQ(Adapter.Text(), text);
    const int pairs = static_cast<int>(PairStarts(text).size());
    EXPECT_EQ(Edit.document()->characterCount() - 1, static_cast<int>(text.size()) - pairs);
  }
}

// ---- Offsets ----

TEST_F(EditorTest, OffsetsConvertBothWaysAroundBreaksAndPlaceholders) {
  std::mt19937 random(7);
  std::string randomText;
  const char alphabet[] = {'a', 'b', '\r', '\n'};
  for (int i = 0; i < 3000; ++i) randomText += alphabet[random() % 4];

  for (const std::string& text : {std::string("ab\r\ncd\re\nf\r\n\r\ng"), randomText}) {
    Adapter.SetText(text);
    const int n = static_cast<int>(text.size());
    const std::vector<int> pairs = PairStarts(text);
    for (int m = 0; m <= n; ++m) {
      ASSERT_EQ(Adapter.ModelToControl(m), ReferenceControl(text, m)) << "offset " << m;
      bool insidePair = std::binary_search(pairs.begin(), pairs.end(), m - 1);
      if (!insidePair) {
        ASSERT_EQ(Adapter.ControlToModel(Adapter.ModelToControl(m)), m);
      }
    }
    const int controlLength = Edit.document()->characterCount() - 1;
    EXPECT_EQ(Adapter.ModelToControl(-5), 0);
    EXPECT_EQ(Adapter.ModelToControl(n + 10), controlLength);
    EXPECT_EQ(Adapter.ControlToModel(controlLength + 10), n);
  }
  Adapter.SetText("ab\r\ncd");
  EXPECT_EQ(Adapter.ModelToControl(4), 3);  // the "c" after the break
  EXPECT_EQ(Adapter.ModelToControl(3), 2);  // between CR and LF: the break itself
  EXPECT_EQ(Adapter.ControlToModel(3), 4);
}

TEST_F(EditorTest, BreakLengthsTellALineBreakFromALoneCharacter) {
  struct Case {
    std::string text;
    int offset, before, at;
  };
  const std::vector<Case> cases = {
      {"a\r\nb", 3, 2, 1}, {"a\r\nb", 1, 1, 2}, {"a\nb", 2, 1, 1},
      {"a\nb", 1, 1, 1},   {"ab", 0, 0, 1},     {"ab", 2, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " at " + std::to_string(c.offset));
    Adapter.SetText(c.text);
    EXPECT_EQ(Adapter.CharLengthBefore(c.offset), c.before);
    EXPECT_EQ(Adapter.CharLengthAt(c.offset), c.at);
  }
}

// ---- Selection ----

TEST_F(EditorTest, SelectionIsSetAndReadInModelOffsets) {
  struct Case {
    int start, length, selStart, selLength;
    QString selected;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0, ""},
      {1, 3, 1, 3, "b" + Break},
      {1, 4, 1, 4, "b" + Break + "c"},
      {2, 2, 2, 2, Break},
      {3, 1, 2, 2, Break},  // from inside a break: the whole break
      {4, 100, 4, 6, "cd" + Break + "ef"},
      {-3, 2, 0, 2, "ab"},
      {10, 0, 10, 0, ""},
  };
  Adapter.SetText("ab\r\ncd\r\nef");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.length));
    Adapter.SetSelection(c.start, c.length);
    EXPECT_EQ(Adapter.SelStart(), c.selStart);
    EXPECT_EQ(Adapter.SelLength(), c.selLength);
    EXPECT_EQ(Edit.textCursor().selectedText(), c.selected);
    EXPECT_EQ(Adapter.ControlToModel(Edit.textCursor().position()), c.selStart + c.selLength);
  }
  // A selection the user makes with the keyboard reads back the same way.
  Adapter.SetSelStart(1);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Adapter.SelStart(), 1);
  EXPECT_EQ(Adapter.SelLength(), 3);
  Adapter.SetSelLength(5);
  EXPECT_EQ(Adapter.SelStart(), 1);
  EXPECT_EQ(Adapter.SelLength(), 5);
}

// ---- Lines ----

TEST_F(EditorTest, FirstVisibleLineScrollingAndLinesOfOffsets) {
  const std::string line = "line nn";
  const int stride = static_cast<int>(line.size()) + 2;
  std::string text;
  for (int i = 0; i < 100; ++i) text += line + "\r\n";
  Edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  Edit.show();
  Adapter.SetText(text);
  QCoreApplication::processEvents();

  EXPECT_EQ(Adapter.LineCount(), 101);
  EXPECT_EQ(Adapter.FirstVisibleLine(), 0);
  Adapter.SetFirstVisibleLine(10);
  EXPECT_EQ(Adapter.FirstVisibleLine(), 10);
  Adapter.ScrollLines(5);
  EXPECT_EQ(Adapter.FirstVisibleLine(), 15);
  Adapter.ScrollLines(-100);
  EXPECT_EQ(Adapter.FirstVisibleLine(), 0);
  Adapter.ScrollLines(1000);
  const int last = Adapter.FirstVisibleLine();
  EXPECT_EQ(last, Edit.verticalScrollBar()->maximum());
  EXPECT_GT(last, 50);
  EXPECT_LT(last, 101);

  for (int i : {0, 1, 42, 99}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Adapter.LineStart(i), i * stride);
    EXPECT_EQ(Adapter.LineFromOffset(i * stride), i);
    EXPECT_EQ(Adapter.LineFromOffset(i * stride + stride - 1), i);  // between CR and LF
  }
  EXPECT_EQ(Adapter.LineFromOffset(static_cast<int>(text.size())), 100);
  Adapter.SetSelection(7 * stride + 3, 4);
  EXPECT_EQ(Adapter.CaretLine(), 7);
  EXPECT_EQ(Adapter.CaretColumn(), 3);
}

TEST_F(EditorTest, WrappedLinesCountAsLines) {
  Edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Edit.show();
  std::string text;
  for (int i = 0; i < 60; ++i) text += "word ";
  Adapter.SetText(text + "\r\nnext");
  QCoreApplication::processEvents();

  const int lastOfFirst = Adapter.LineFromOffset(static_cast<int>(text.size()));
  ASSERT_GT(lastOfFirst, 0) << "the long line should wrap";
  const int second = Adapter.LineStart(1);
  EXPECT_GT(second, 0);
  EXPECT_EQ(Adapter.LineFromOffset(second), 1);
  EXPECT_EQ(Adapter.LineFromOffset(second - 1), 0);
  EXPECT_EQ(Adapter.LineFromOffset(static_cast<int>(text.size()) + 2), lastOfFirst + 1);
  Adapter.SetSelection(second + 2, 0);
  EXPECT_EQ(Adapter.CaretLine(), 1);
  EXPECT_EQ(Adapter.CaretColumn(), 2);
}

// ---- What typing puts into the control ----

TEST_F(EditorTest, TypedCharactersArriveAsDocumentBytesAndForeignOnesAsQuestionMarks) {
  const std::vector<UnicodeCase> cases = {
      {"ASCII", "ab", "ab"},
      {"Czech", QString::fromUtf8("ř"), Czech("ř")},
      {"euro", QString::fromUtf8("€"), "\x80"},
      {"no-break space", QString::fromUtf8("\u00A0"), "\xA0"},
      {"Spanish", QString::fromUtf8("ñ"), "?"},
      {"Chinese", QString::fromUtf8("中"), "?"},
      {"outside the first plane", QString::fromUtf8("😀"), "?"},
      {"a placeholder is not a line break", Lf + Cr, "??"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start("");
    Type(c.text);
    EXPECT_EQ(Adapter.Text(), c.expected);
    EXPECT_EQ(Told, c.expected);
  }
}

TEST_F(EditorTest, InputMethodTextIsTypedThroughTheSameFilter) {
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("čñ"), -5, 5);  // the replacement is not applied
  Adapter.SetText("keep");
  Adapter.SetSelStart(4);
  QApplication::sendEvent(&Edit, &commit);
  EXPECT_EQ(Adapter.Text(), "keep" + Czech("č") + "?");
  EXPECT_EQ(Told, Czech("č") + "?");

  // A composition (a dead key) shown over a selection leaves the selected text alone until the
  // composed character is typed over it.
  Start("abcdef");
  Adapter.SetSelection(1, 2);
  QInputMethodEvent preedit(QString::fromUtf8("ˇ"), {});
  QApplication::sendEvent(&Edit, &preedit);
  EXPECT_EQ(Adapter.Text(), "abcdef");
  EXPECT_EQ(Adapter.SelLength(), 2);
  QInputMethodEvent composed;
  composed.setCommitString(QString::fromUtf8("č"));
  QApplication::sendEvent(&Edit, &composed);
  EXPECT_EQ(Adapter.Text(), "a" + Czech("č") + "def");
  EXPECT_EQ(Told, Czech("č"));
}

struct BreakKeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  std::string expected;
  std::string told;  // Enter as CR, Ctrl+Enter as LF
};

TEST_F(EditorTest, EnterTabAndCtrlEnterGiveTheirBytesAndShiftEnterIsAPlainEnter) {
  const std::vector<BreakKeyCase> cases = {
      {"Return", Qt::Key_Return, Qt::NoModifier, "a\r\nb", "a\rb"},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "a\r\nb", "a\rb"},
      {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, "a\r\nb", "a\rb"},
      {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, "a\nb", "a\nb"},
      {"Tab", Qt::Key_Tab, Qt::NoModifier, "a\tb", "a\tb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start("");
    Type("a");
    Key(c.key, c.modifiers);
    Type("b");
    EXPECT_EQ(Adapter.Text(), c.expected);
    EXPECT_FALSE(ControlText().contains(QChar::LineSeparator));
    EXPECT_EQ(Told, c.told);
  }
}

TEST_F(EditorTest, EditingShortcutsAndControlCharactersNeverReachTheText) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const std::vector<Case> cases = {
      {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
      {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier},
      {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
      {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier},
      {"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
      {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier},
      {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier},
      {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier},
      {"Ctrl+K", Qt::Key_K, Qt::ControlModifier},
      {"Ctrl+B", Qt::Key_B, Qt::ControlModifier},
      {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier},
      {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
      {"Alt+1", Qt::Key_1, Qt::AltModifier},
      {"Alt+S", Qt::Key_S, Qt::AltModifier},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QApplication::clipboard()->setText("from the clipboard");
    Adapter.SetText("abc\r\ndef");
    Adapter.SetSelection(1, 4);
    Key(c.key, c.modifiers);
    EXPECT_EQ(Adapter.Text(), "abc\r\ndef");
    EXPECT_EQ(QApplication::clipboard()->text(), "from the clipboard");
  }
  EXPECT_EQ(Told, "");
}

TEST(EditorShortcutTest, WindowShortcutsWinOverTheControlExceptForItsOwnEditingKeys) {
  QWidget window;
  auto* edit = new TPageTextEdit(&window);
  TEditorAdapter adapter(edit);
  int undos = 0, deletes = 0, shortcuts = 0;
  auto* shortcut = new QAction(&window);
  shortcut->setShortcut(QKeySequence(Qt::ALT | Qt::Key_1));
  QObject::connect(shortcut, &QAction::triggered, [&] { ++shortcuts; });
  auto* undo = new QAction(&window);
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  QObject::connect(undo, &QAction::triggered, [&] { ++undos; });
  auto* remove = new QAction(&window);
  remove->setShortcut(QKeySequence(Qt::Key_Delete));
  QObject::connect(remove, &QAction::triggered, [&] { ++deletes; });
  window.addActions({undo, remove, shortcut});
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  edit->setFocus();
  adapter.SetText("abc");
  adapter.SetSelStart(0);

  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClick(edit, Qt::Key_1, Qt::AltModifier);
  EXPECT_EQ(undos, 1);
  EXPECT_EQ(deletes, 0);
  EXPECT_EQ(shortcuts, 1);
  EXPECT_EQ(adapter.Text(), "bc");
}

TEST_F(EditorTest, BackspaceAndDeleteRemoveALineBreakAsOneCharacter) {
  struct Case {
    const char* name;
    std::string text;
    int start, length;
    Qt::Key key;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Backspace after a break", "a\r\nb", 3, 0, Qt::Key_Backspace, "ab"},
      {"Delete before a break", "a\r\nb", 1, 0, Qt::Key_Delete, "ab"},
      {"Backspace after a lone LF", "a\nb", 2, 0, Qt::Key_Backspace, "ab"},
      {"Delete before a lone CR", "a\rb", 1, 0, Qt::Key_Delete, "ab"},
      {"Backspace at the start", "a\r\nb", 0, 0, Qt::Key_Backspace, "a\r\nb"},
      {"Backspace over a selection from 0", "abc", 0, 2, Qt::Key_Backspace, "c"},
      {"Delete at the end", "abc", 3, 0, Qt::Key_Delete, "abc"},
      {"Delete over a selection with a break", "ab\r\ncd", 1, 4, Qt::Key_Delete, "ad"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Adapter.SetText(c.text);
    Adapter.SetSelection(c.start, c.length);
    Key(c.key);
    EXPECT_EQ(Adapter.Text(), c.expected);
    EXPECT_EQ(Adapter.TextLength(), static_cast<int>(c.expected.size()));
  }
}

// ---- The window's hooks ----

TEST_F(EditorTest, TheWindowCanConsumeKeysDropCharactersAndMoveTheSelectionFirst) {
  Adapter.SetText("abc");
  Adapter.SetSelStart(0);
  Edit.OnKeyDown = [](QKeyEvent* e) { return e->key() == Qt::Key_Delete; };
  Key(Qt::Key_Delete);
  EXPECT_EQ(Adapter.Text(), "abc");

  Edit.OnKeyPress = [](char& byte) {
    if (byte == '\r') byte = 0;
  };
  Key(Qt::Key_Return);
  EXPECT_EQ(Adapter.Text(), "abc");

  // Overwrite mode: the window selects the next character, the control types over it.
  Edit.OnKeyPress = [&](char&) { Adapter.SetSelLength(1); };
  Type("X");
  EXPECT_EQ(Adapter.Text(), "Xbc");
  EXPECT_EQ(Adapter.SelStart(), 1);
}

TEST_F(EditorTest, KeyUpIsReportedOnceNotForAutoRepeat) {
  std::vector<int> released;
  Edit.OnKeyUp = [&](QKeyEvent* e) { released.push_back(e->key()); };
  QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", true);
  QApplication::sendEvent(&Edit, &repeat);
  QTest::keyRelease(&Edit, Qt::Key_Return);
  EXPECT_EQ(released, std::vector<int>{Qt::Key_Return});
}

TEST_F(EditorTest, PastedOrDroppedDataGoesToTheWindowNotIntoTheText) {
  Adapter.SetText("abc");
  QApplication::clipboard()->setText("zzz");
  Edit.paste();
  EXPECT_EQ(Adapter.Text(), "abc");
  EXPECT_FALSE(Edit.canPaste());

  QString offered;
  Edit.OnInsertMimeData = [&](const QMimeData* data) { offered = data->text(); };
  EXPECT_TRUE(Edit.canPaste());
  Edit.paste();
  EXPECT_EQ(offered, "zzz");
  EXPECT_EQ(Adapter.Text(), "abc");
}

TEST_F(EditorTest, WheelAndContextMenuGoToTheWindow) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line\r\n";
  Edit.show();
  Adapter.SetText(text);
  QCoreApplication::processEvents();
  const QPoint centre = Edit.viewport()->rect().center();
  QWheelEvent turn(centre, Edit.viewport()->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
  Edit.OnWheel = [](QWheelEvent* e) { return e->modifiers() & Qt::ControlModifier; };
  QApplication::sendEvent(Edit.viewport(), &turn);
  EXPECT_EQ(Adapter.FirstVisibleLine(), 0);

  QWheelEvent plain(centre, Edit.viewport()->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Edit.viewport(), &plain);
  EXPECT_GT(Adapter.FirstVisibleLine(), 0);

  int menus = 0;
  Edit.OnContextMenu = [&](QContextMenuEvent*) { ++menus; };
  QContextMenuEvent menu(QContextMenuEvent::Mouse, centre, Edit.viewport()->mapToGlobal(centre));
  QApplication::sendEvent(Edit.viewport(), &menu);
  EXPECT_EQ(menus, 1);
}

TEST_F(EditorTest, APressInsideTheSelectionIsAPlainClickNotADrag) {
  Edit.show();
  Adapter.SetText("abcdef");
  QCoreApplication::processEvents();
  QTextCursor at = Edit.textCursor();
  at.setPosition(3);
  const QPoint point = Edit.cursorRect(at).center();
  ASSERT_EQ(Adapter.OffsetAtPoint(point), 3);
  Adapter.SetSelection(1, 4);
  QTest::mousePress(Edit.viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(Adapter.SelStart(), 3);
  EXPECT_EQ(Adapter.SelLength(), 0);
  QTest::mouseRelease(Edit.viewport(), Qt::LeftButton, {}, point);
}

// ---- Text from the desktop ----

TEST(ToModelTextTest, LineBreaksBecomeCrLfAndForeignCharactersQuestionMarks) {
  const std::vector<UnicodeCase> cases = {
      {"LF", "a\nb", "a\r\nb"},
      {"CR LF", "a\r\nb", "a\r\nb"},
      {"CR", "a\rb", "a\r\nb"},
      {"LF CR is two breaks", "a\n\rb", "a\r\n\r\nb"},
      {"paragraph separator", QString("a") + QChar(QChar::ParagraphSeparator) + "b", "a\r\nb"},
      {"line separator", QString("a") + QChar(QChar::LineSeparator) + "b", "a\r\nb"},
      {"Czech", QString::fromUtf8("Žluťoučký"), Utf8ToCp1250("Žluťoučký")},
      {"foreign", QString::fromUtf8("ñ中"), "??"},
      {"surrogate pair is one character", QString::fromUtf8("a😀b"), "a?b"},
      {"lone surrogate", QString(QChar(0xD800)) + "x", "?x"},
      {"placeholders are foreign", Cr + Lf, "??"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToModelText(c.text), c.expected);
  }
}

}  // namespace
