#include "AboutDlg.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <functional>
#include <utility>

#include "widgets/AccessibleAction.h"
#include "widgets/DrawnIcon.h"
#include "widgets/Tahoma.h"

namespace {
// Every child gets absolute geometry; the default 200×16 box holds one line of text.
QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int w = 200, int h = 16) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, w, h);
  return label;
}

// A label the pointer clicks; Tab reaches it too, and Space or Enter then does what the click does.
void MakeLink(QLabel* label, std::function<void()> click) {
  QFont font = label->font();
  font.setUnderline(true);
  label->setFont(font);
  label->setCursor(Qt::PointingHandCursor);
  label->setFocusPolicy(Qt::StrongFocus);
  SetAccessibleAction(label, QAccessible::Link, std::move(click));
}
}  // namespace

// FInfo keeps its own copy of the info, so the click handlers can still build addresses after the
// caller's struct is gone.
TAboutDlg::TAboutDlg(const TAboutInfo& info, TUrlOpener opener, QWidget* parent)
    : QDialog(parent), FInfo(info), FOpener(std::move(opener)) {
  setObjectName("AboutDlg");
  setWindowTitle("O aplikaci");
  setFont(QFont("Tahoma", 8));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  IconImage = new TIconLabel(QApplication::windowIcon(), 32, this);
  IconImage->move(12, 12);

  NameLabel = MakeLabel(this, info.Name, 56, 10, 228, 20);
  QFont bold = NameLabel->font();
  bold.setBold(true);
  // Four points over the inherited size, so the Tahoma 8 set on the dialog becomes 12.
  bold.setPointSize(bold.pointSize() + 4);
  NameLabel->setFont(bold);
  VersionLabel = MakeLabel(this, "Verze " + info.Version, 56, 32, 228);
  CopyrightLabel = MakeLabel(this, info.Copyright, 56, 48, 228);

  ContactPanel = new QFrame(this);
  ContactPanel->setObjectName("ContactPanel");
  ContactPanel->setFrameShape(QFrame::StyledPanel);
  ContactPanel->setGeometry(8, 68, 280, 66);
  QLabel* heading = MakeLabel(ContactPanel, "Kontakt:", 8, 4, 120);
  QFont headingFont = heading->font();
  headingFont.setBold(true);
  heading->setFont(headingFont);
  MakeLabel(ContactPanel, "E-mail:", 8, 24, 50);
  MakeLabel(ContactPanel, "WWW:", 8, 42, 50);
  EmailLabel = MakeLabel(ContactPanel, info.Email, 64, 24, 208);
  WWWLabel = MakeLabel(ContactPanel, info.Web, 64, 42, 208);
  // The accessible action and the event filter both end in the same click handlers.
  MakeLink(EmailLabel, [this] { EmailLabelClick(); });
  MakeLink(WWWLabel, [this] { WWWLabelClick(); });

  AdditionalLabel = MakeLabel(this, "Dodatečné informace:", 8, 142, 200);
  AdditionalMemo = new QPlainTextEdit(info.Additional, this);
  AdditionalMemo->setReadOnly(true);
  AdditionalMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  AdditionalMemo->setGeometry(8, 160, 280, 110);
  AdditionalLabel->setBuddy(AdditionalMemo);

  LowerBevel = new QFrame(this);
  LowerBevel->setFrameShape(QFrame::HLine);
  LowerBevel->setFrameShadow(QFrame::Sunken);

  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

  // Compact layout: the bevel moves up to 138 and OK to 150 in a 184-high box; otherwise the memo
  // fills 160 to 270, OK sits at 286 and the box is 320 high.
  if (info.Additional.isEmpty()) {
    AdditionalLabel->hide();
    AdditionalMemo->hide();
    LowerBevel->setGeometry(8, 138, 280, 2);
    OKBtn->setGeometry(110, 150, 75, 25);
    setFixedSize(296, 184);
  } else {
    LowerBevel->setGeometry(8, 276, 280, 2);
    OKBtn->setGeometry(110, 286, 75, 25);
    setFixedSize(296, 320);
  }

  // Both links start blue; only the event filter changes them afterwards.
  SetLinkColors(Qt::blue, Qt::blue);
  EmailLabel->installEventFilter(this);
  WWWLabel->installEventFilter(this);
  // With the panel and the dialog watched as well, entering them outside the labels turns both
  // links back to blue.
  ContactPanel->installEventFilter(this);
  installEventFilter(this);
  FixFormFont(this);
  TintPanel(ContactPanel);
}

void TAboutDlg::SetLinkColors(const QColor& email, const QColor& www) {
  // QColor::name yields "#rrggbb", so red gives the sheet "color: #ff0000".
  EmailLabel->setStyleSheet(QStringLiteral("color: %1").arg(email.name()));
  WWWLabel->setStyleSheet(QStringLiteral("color: %1").arg(www.name()));
}

// The link under the pointer turns red, the other one blue; elsewhere both are blue.
// OK is also the cancel button: Esc closes the box as OK does.
void TAboutDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // click() emits clicked, which is connected to accept, so Esc makes ShowAboutBox return true.
    OKBtn->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TAboutDlg::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
      if (watched == EmailLabel)
        SetLinkColors(Qt::red, Qt::blue);
      else if (watched == WWWLabel)
        SetLinkColors(Qt::blue, Qt::red);
      else
        SetLinkColors(Qt::blue, Qt::blue);
      break;
    case QEvent::Leave:
      // Leaving the panel or the dialog changes nothing; only the labels reset the colours.
      if (watched == EmailLabel || watched == WWWLabel) SetLinkColors(Qt::blue, Qt::blue);
      break;
    case QEvent::MouseButtonRelease:
      // The release is not consumed, so the label still receives it after the handler has run.
      if (watched == EmailLabel) EmailLabelClick();
      if (watched == WWWLabel) WWWLabelClick();
      break;
    // The focused link shows as the one under the pointer does.
    case QEvent::FocusIn:
      if (watched == EmailLabel) SetLinkColors(Qt::red, Qt::blue);
      if (watched == WWWLabel) SetLinkColors(Qt::blue, Qt::red);
      break;
    case QEvent::FocusOut:
      if (watched == EmailLabel || watched == WWWLabel) SetLinkColors(Qt::blue, Qt::blue);
      break;
    case QEvent::KeyPress:
      if (watched == EmailLabel || watched == WWWLabel) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
          watched == EmailLabel ? EmailLabelClick() : WWWLabelClick();
          // Consuming the key keeps Enter from reaching the dialog, where it would press the
          // default OK button.
          return true;
        }
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutDlg::EmailLabelClick() {
  // Without an opener a click does nothing; with one, the address is "mailto:" plus the stored
  // e-mail.
  if (FOpener) FOpener(QUrl("mailto:" + FInfo.Email));
}

void TAboutDlg::WWWLabelClick() {
  if (FOpener) FOpener(QUrl::fromUserInput(FInfo.Web));
}

bool ShowAboutBox(QWidget* parent, const TAboutInfo& info, TUrlOpener opener) {
  TAboutDlg dialog(info, std::move(opener), parent);
  // Centred on the screen, not on the window.
  dialog.move(dialog.screen()->availableGeometry().center() - dialog.rect().center());
  return dialog.exec() == QDialog::Accepted;
}
