// Another program drags a link or files onto the window through the X server, as a browser or a
// file manager does: the formats arrive as X names them, and the drag source learns the action.
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "ui/EditorAdapter.h"
#include "ui/MainFormFixture.h"

namespace {

constexpr int NoDrop = Qt::IgnoreAction;

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int ms) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(20);
  }
  return true;
}

}  // namespace

class DesktopDropTest : public MainFormTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb")
      GTEST_SKIP() << "needs an X server: run under xvfb-run";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "needs xdotool";
  }

  TMainForm& ShownOnPage(const std::string& text) {
    Create({QString::fromStdString(WriteDocument("desk.zbd", {"Desk:p"}))});
    Doc().SetActive(0, 0);
    Doc().ActivePageObject()->SetText(text);
    Form->move(0, 0);
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    return *Form;
  }

  // The other program shows its window, the pointer presses there, travels to `at` of `part`
  // and lets go. The action the other program saw, or -1 when the drag never ended.
  int DragFromAnotherProgram(const QStringList& what, QWidget* part, QPoint at) {
    const QPoint from(960, 80);
    QProcess source;
    source.start(DRAG_SOURCE, QStringList{"900", "40"} + what);
    if (!WaitFor([&] { return source.canReadLine(); }, 10000)) return -1;
    source.readLine();
    QTest::qWait(300);
    const QPoint to = part->mapToGlobal(at);
    QStringList steps;
    auto moveTo = [&](QPoint p, const char* pause) {
      steps << "mousemove" << QString::number(p.x()) << QString::number(p.y()) << "sleep" << pause;
    };
    moveTo(from, "0.2");
    steps += QStringList{"mousedown", "1", "sleep", "0.3"};
    for (int i = 1; i <= 10; ++i) moveTo(from + (to - from) * i / 10, "0.05");
    // A last small move over the target, and time for the window's answer to reach the other
    // program, which drops only where the window said it would take the drag.
    moveTo(to + QPoint(1, 0), "0.2");
    moveTo(to, "0.5");
    steps += QStringList{"mouseup", "1"};
    QProcess pointer;
    pointer.start("xdotool", steps);
    WaitFor([&] { return pointer.state() == QProcess::NotRunning; }, 20000);
    if (!WaitFor([&] { return source.canReadLine(); }, 10000)) {
      source.kill();
      source.waitForFinished();
      return -1;
    }
    const QByteArray line = source.readLine().trimmed();
    // The window reads the dropped data from the other program, and what the drop posted (a
    // file opens after the drag) runs.
    QTest::qWait(500);
    source.kill();
    source.waitForFinished();
    return line.startsWith("dropped ") ? line.mid(8).toInt() : -1;
  }

  QPoint EditorPoint(std::int32_t offset) {
    QTextCursor cursor(Form->PageText->document());
    cursor.setPosition(Form->Editor().ModelToControl(offset));
    return Form->PageText->cursorRect(cursor).center();
  }

  std::string PageText() { return Doc().ActivePageObject()->Text(); }
};

TEST_F(DesktopDropTest, ABrowsersLinkLandsWhereItIsDropped) {
  ShownOnPage("first line\r\nsecond line");
  EXPECT_EQ(DragFromAnotherProgram({"link", "https://example.com/a?b=1"},
                                   Form->PageText->viewport(), EditorPoint(18)),
            Qt::LinkAction);
  EXPECT_EQ(PageText(), "first line\r\nsecondhttps://example.com/a?b=1 line");
  Form->Pane().EditUndo();
  EXPECT_EQ(PageText(), "first line\r\nsecond line");
}

TEST_F(DesktopDropTest, AnInternetShortcutFromTheFileManagerGivesItsAddress) {
  ShownOnPage("");
  std::string shortcut = Dir.Path("Home.URL");
  WriteBytes(shortcut, "[InternetShortcut]\r\nURL=http://home.example/\r\n");
  EXPECT_EQ(DragFromAnotherProgram({"files", QString::fromStdString(shortcut)},
                                   Form->PageText->viewport(), {20, 20}),
            Qt::LinkAction);
  EXPECT_EQ(PageText(), "http://home.example/");
}

TEST_F(DesktopDropTest, FilesFromTheFileManagerOpenOnTheTreeAndNotOnTheEditor) {
  std::string first = WriteDocument("first.zbd", {"First"});
  std::string second = WriteDocument("second.zbd", {"Second"});
  ShownOnPage("kept");
  const QStringList files{QString::fromStdString(first), QString::fromStdString(second)};
  EXPECT_EQ(
      DragFromAnotherProgram(QStringList{"files"} + files, Form->PageText->viewport(), {40, 40}),
      NoDrop);
  EXPECT_EQ(PageText(), "kept");
  EXPECT_EQ(GroupNames(), "Desk");

  QWidget* tree = Form->Tree()->PageTree->viewport();
  EXPECT_EQ(DragFromAnotherProgram(QStringList{"files"} + files, tree, tree->rect().center()),
            Qt::CopyAction);
  EXPECT_EQ(GroupNames(), "First");
  EXPECT_EQ(Form->windowTitle(), "first - Zabo");
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(first)));
}
