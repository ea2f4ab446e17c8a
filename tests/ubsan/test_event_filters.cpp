// The window's event filters and event handlers, built with UndefinedBehaviorSanitizer (see
// CMakeLists.txt): every kind of event a shown window gets passes them, and each may treat an
// event as a key, mouse or drop event only after looking at its type. A downcast of the wrong
// type ends the test with the sanitizer's report.
#include <QComboBox>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QHoverEvent>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "MainFormFixture.h"
#include "ui/EditorAdapter.h"
#include "ui/SearchReplaceBar.h"

namespace {

// One of each kind of event that is neither a key nor a drop (painting aside).
std::vector<std::unique_ptr<QEvent>> OtherEvents(QWidget& widget) {
  const QPointF inside(3, 3), global = widget.mapToGlobal(QPoint(3, 3));
  std::vector<std::unique_ptr<QEvent>> events;
  events.push_back(std::make_unique<QEnterEvent>(inside, inside, global));
  events.push_back(std::make_unique<QEvent>(QEvent::Leave));
  events.push_back(std::make_unique<QHoverEvent>(QEvent::HoverMove, inside, global, inside));
  events.push_back(std::make_unique<QMouseEvent>(QEvent::MouseMove, inside, global, Qt::NoButton,
                                                 Qt::NoButton, Qt::NoModifier));
  events.push_back(std::make_unique<QWheelEvent>(inside, global, QPoint(), QPoint(0, 120),
                                                 Qt::NoButton, Qt::NoModifier,
                                                 Qt::NoScrollPhase, false));
  events.push_back(std::make_unique<QFocusEvent>(QEvent::FocusOut, Qt::TabFocusReason));
  events.push_back(std::make_unique<QFocusEvent>(QEvent::FocusIn, Qt::TabFocusReason));
  events.push_back(std::make_unique<QResizeEvent>(widget.size(), widget.size()));
  events.push_back(std::make_unique<QEvent>(QEvent::StyleChange));
  return events;
}

class EventFilterTest : public MainFormTest {
 protected:
  // One group, its text typed in and the caret back at the start, in a shown window.
  void OpenShown(const QString& text) {
    Create({QString::fromStdString(WriteDocument("notes.zbd", {"G"}))});
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->PageText->setFocus();
    QTest::keyClicks(Form->PageText, text);
    QTest::keyClick(Form->PageText, Qt::Key_Home, Qt::ControlModifier);
  }

  void SendOtherEvents(QWidget& widget) {
    for (const std::unique_ptr<QEvent>& event : OtherEvents(widget))
      QCoreApplication::sendEvent(&widget, event.get());
    // Painting only through the widget's own path.
    widget.repaint();
  }
};

TEST_F(EventFilterTest, TheSearchBoxesLetOtherEventsPassAndTheirKeysStillFind) {
  OpenShown("abc x abc");
  TSearchReplaceBar& bar = *Form->SearchReplaceBar();
  bar.ViewReplaceBar();
  QApplication::processEvents();
  for (QComboBox* box : {bar.FindCombo, bar.ReplaceCombo}) {
    ASSERT_TRUE(box->isVisible());
    SendOtherEvents(*box);
    // A click in the box reaches it: the box takes the focus.
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(box->lineEdit()->hasFocus());
  }
  // The keys still do what the boxes make of them: Ctrl+F finds from the box.
  bar.FindCombo->setEditText("abc");
  bar.FindCombo->lineEdit()->setFocus();
  QTest::keyClick(bar.FindCombo->lineEdit(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(Form->Editor().SelStart(), 0);
  EXPECT_EQ(Form->Editor().SelLength(), 3);
}

TEST_F(EventFilterTest, TheWindowsOtherFilteredPartsTakeEveryKindOfEvent) {
  OpenShown("text");
  // The editor and its viewport (the drop target), the tree, the window itself (hints) and
  // everything else the application-wide file drop filter sees.
  std::vector<QWidget*> parts{Form->PageText, Form->PageText->viewport(), &TreeWidget(),
                              Form.get()};
  for (QWidget* widget : Form->findChildren<QWidget*>())
    if (widget->isVisible()) parts.push_back(widget);
  for (QWidget* widget : parts) SendOtherEvents(*widget);
  // Still the editor of the page: typing reaches the model.
  Form->PageText->setFocus();
  QTest::keyClicks(Form->PageText, "ab");
  EXPECT_EQ(Doc().Groups().Items(0)->Text(), "abtext");
}

}  // namespace
