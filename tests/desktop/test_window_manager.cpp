// The main window on a real X server with a window manager: the titles the desktop shows, where
// the window first appears, and keys as the X server delivers them.
#include <QComboBox>
#include <QDialog>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>

#include "MainFormFixture.h"
#include "ui/EditorAdapter.h"
#include "ui/EditorPane.h"
#include "ui/SearchReplaceBar.h"
#include "ui/ToolbarState.h"

namespace {

// The title of a window as the window manager reads it.
QString XWindowName(const QWidget* window) {
  QProcess xprop;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", "C.UTF-8");
  xprop.setProcessEnvironment(env);
  xprop.start("xprop", {"-id", QString::number(window->winId()), "_NET_WM_NAME"});
  xprop.waitForFinished();
  QString out = QString::fromUtf8(xprop.readAllStandardOutput());
  qsizetype first = out.indexOf('"'), last = out.lastIndexOf('"');
  return first >= 0 && last > first ? out.mid(first + 1, last - first - 1) : out;
}

// Runs open, which shows a modal window and waits for it; reads that window's title as the
// window manager sees it, then closes it.
QString ModalTitle(const std::function<void()>& open) {
  QString title;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!modal || !modal->isVisible()) return;
    title = XWindowName(modal);
    poll.stop();
    modal->reject();
  });
  poll.start();
  open();
  return title;
}

// The window manager frames and places a window after it is shown; placed, it stays put.
void WaitUntilPlaced(QWidget& window) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QRect last;
  int steady = 0;
  // A loaded machine can keep the window manager busy for seconds: up to 20 s.
  for (int i = 0; i < 1000 && steady < 5; ++i) {
    QTest::qWait(20);
    bool framed = window.frameGeometry() != window.geometry();
    steady = framed && window.frameGeometry() == last ? steady + 1 : 0;
    last = window.frameGeometry();
  }
}

// The window manager reads a new title when the X server has it.
QString XWindowNameOnceItIs(const QWidget* window, const QString& expected) {
  QString name;
  // A timeout shows as the title the comparison then reports.
  (void)QTest::qWaitFor([&] { return (name = XWindowName(window)) == expected; }, 5000);
  return name;
}

// Keys pressed on the X server's keyboard, as a user presses them; false without xdotool.
bool PressKeys(const QStringList& keys) {
  QProcess xdotool;
  xdotool.start("xdotool", QStringList{"key", "--clearmodifiers"} + keys);
  return xdotool.waitForFinished() && xdotool.exitStatus() == QProcess::NormalExit &&
         xdotool.exitCode() == 0;
}

}  // namespace

class WindowManagerTest : public MainFormTest {
 protected:
  // The window shown and active, the caret in the editor of the new notebook's first page.
  void TypingInTheEditor() {
    Create();
    Form->show();
    WaitUntilPlaced(*Form);
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->PageText->setFocus();
  }
};

// Each window shows its own title: the document's name only on the main window.
TEST_F(WindowManagerTest, TitlesAreEachWindowsOwn) {
  std::string file = WriteDocument("ideas.zbd", {"G"});
  Create({QString::fromStdString(file)});
  Form->show();
  WaitUntilPlaced(*Form);
  EXPECT_EQ(XWindowNameOnceItIs(Form.get(), "ideas - Zabo"), "ideas - Zabo");
  Form->FileNew();
  const QString untitled = QStringLiteral("(beze jména) - Zabo");
  EXPECT_EQ(XWindowNameOnceItIs(Form.get(), untitled), untitled);

  TQtPrompts prompts(Form.get());
  EXPECT_EQ(ModalTitle([&] {
              prompts.MessageBox("Uložit změny?", "Zabo", TMsgIcon::Question,
                                 TMsgButtons::YesNoCancel);
            }),
            "Zabo");
  EXPECT_EQ(ModalTitle([&] { Form->HelpAbout(); }), "O aplikaci");
}

// With nothing stored the window manager places the window, at three quarters of the screen;
// a stored placement comes back exactly.
TEST_F(WindowManagerTest, FirstStartLeavesPlacementToTheWindowManagerAndStoredBoundsReturn) {
  Create();
  Form->show();
  WaitUntilPlaced(*Form);
  QRect available = Form->screen()->availableGeometry();
  EXPECT_EQ(Form->size(), QSize(available.width() * 3 / 4, available.height() * 3 / 4));
  // Openbox centres a window it places itself.
  QRect frame = Form->frameGeometry();
  EXPECT_NEAR(frame.center().x(), available.center().x(), 2);
  EXPECT_TRUE(available.contains(frame));

  Form.reset();
  const char* key = FormKey;
  Registry->WriteValue(key, "Left", TRegValue::DWord(150));
  Registry->WriteValue(key, "Top", TRegValue::DWord(100));
  Registry->WriteValue(key, "Width", TRegValue::DWord(600));
  Registry->WriteValue(key, "Height", TRegValue::DWord(450));
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  Registry->WriteValue(
      key, "ScreenRes",
      TRegValue::String(std::to_string(screen.width()) + "x" + std::to_string(screen.height())));
  Registry->Flush();
  Create();
  Form->show();
  WaitUntilPlaced(*Form);
  EXPECT_EQ(Form->geometry(), QRect(150, 100, 600, 450));
}

// The Tree menu's keys reach their commands while the user types in the editor, and a key whose
// command is disabled does nothing there.
TEST_F(WindowManagerTest, TreeKeysWorkWhileTypingInTheEditor) {
  ASSERT_NO_FATAL_FAILURE(TypingInTheEditor());
  if (!PressKeys({"x"})) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(QTest::qWaitFor([&] { return Doc().ActivePageObject()->Text() == "x"; }, 5000));

  ASSERT_TRUE(PressKeys({"ctrl+Next"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Doc().ActivePage() == 1; }, 5000));
  ASSERT_TRUE(PressKeys({"ctrl+shift+Prior"}));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return PageNames(0) == "Strana 2,Strana 1,Strana 3,Strana 4"; }, 5000));
  EXPECT_EQ(Doc().ActivePage(), 0);
  EXPECT_TRUE(Form->PageText->hasFocus());
  // First page: "previous" is disabled, and the editor's caret stays where it is.
  Doc().ActivePageObject()->SetText("a\r\nb");
  Form->Editor().SetSelection(4, 0);
  Form->Pane().PushEditorSelection();
  ASSERT_TRUE(PressKeys({"ctrl+Prior", "y"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Doc().ActivePageObject()->Text() != "a\r\nb"; }, 5000));
  EXPECT_EQ(Doc().ActivePageObject()->Text(), "a\r\nby");
  EXPECT_EQ(Doc().ActivePage(), 0);
}

// Alt+1 … Alt+5 go by the key, as the keyboard's labels say, also where the layout gives other
// characters on the number row without Shift (Czech: + ě š č ř); plain keys still type the
// layout's letters there.
TEST_F(WindowManagerTest, TextShortcutsGoByTheKeyOnTheCzechLayout) {
  if (QStandardPaths::findExecutable("setxkbmap").isEmpty())
    GTEST_SKIP() << "setxkbmap (x11-xkb-utils) is not installed";
  Preset([](SettingsStore& s) {
    s.SetString("ShortcutText1", "[jedna]");
    s.SetString("ShortcutText2", "[dva]");
    s.SetString("ShortcutText5", "[pet]");
  });
  ASSERT_NO_FATAL_FAILURE(TypingInTheEditor());
  auto text = [&] { return Doc().ActivePageObject()->Text(); };
  auto typed = [&](const QStringList& keys, const std::string& expected) {
    // The entries follow the focus when the event loop idles, which waiting here never does.
    Form->Pane().IdleUpdate();
    if (!PressKeys(keys)) return testing::AssertionFailure() << "xdotool failed";
    if (QTest::qWaitFor([&] { return text() == expected; }, 5000))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the page holds \"" << text() << "\"";
  };
  if (!PressKeys({"x"})) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(QTest::qWaitFor([&] { return text() == "x"; }, 5000));
  ASSERT_TRUE(typed({"alt+1"}, "x[jedna]"));

  // The layout is the X server's; the next test gets its US layout back.
  struct TLayout {
    static bool Set(const char* layout) { return QProcess::execute("setxkbmap", {layout}) == 0; }
    ~TLayout() { Set("us"); }
  } layout;
  ASSERT_TRUE(TLayout::Set("cz"));
  // The window hears of the new keyboard map from the X server.
  QTest::qWait(500);
  // The keys 2, 1, 2 and 5: ě typed, then Alt+1, Alt+2 and Alt+5.
  EXPECT_TRUE(typed({"ecaron"}, "x[jedna]\xEC"));
  EXPECT_TRUE(typed({"alt+plus"}, "x[jedna]\xEC[jedna]"));
  EXPECT_TRUE(typed({"alt+ecaron", "alt+rcaron"}, "x[jedna]\xEC[jedna][dva][pet]"));
}

// The find bar left floating comes back as a window of its own at the next start, which the
// window manager activates as it appears; the keyboard still starts in the main window's editor.
TEST_F(WindowManagerTest, TheEditorHasTheKeyboardAfterARestartWithAFloatingFindBar) {
  const std::string file = WriteDocument("notes.zbd", {"G"});
  Create({QString::fromStdString(file)});
  Form->show();
  WaitUntilPlaced(*Form);
  TSearchReplaceBar& bar = *Form->SearchReplaceBar();
  bar.ViewSearchBar();
  ASSERT_TRUE(FloatToolbar(*Form, bar, Form->geometry().topLeft() + QPoint(60, 120)));
  ASSERT_TRUE(Form->close());
  Restart({QString::fromStdString(file)});
  Form->show();
  WaitUntilPlaced(*Form);
  TSearchReplaceBar& floating = *Form->SearchReplaceBar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return floating.isFloating() && floating.isVisible(); }, 5000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&floating));
  // The window manager has had its time with the toolbar's window.
  QTest::qWait(500);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == Form.get(); }, 3000));
  EXPECT_EQ(QApplication::focusWidget(), Form->PageText);
  if (!PressKeys({"x"})) GTEST_SKIP() << "xdotool is not installed";
  EXPECT_TRUE(QTest::qWaitFor([&] { return Doc().ActiveGroupObject()->Text() == "x"; }, 5000));
  EXPECT_EQ(floating.FindCombo->currentText(), "");
}
