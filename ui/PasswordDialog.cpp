#include "PasswordDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "widgets/AccessibleAction.h"
#include "widgets/Tahoma.h"

namespace {

QLineEdit* PasswordField(const QString& objectName, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(objectName);
  edit->setEchoMode(QLineEdit::Password);
  // Neither the desktop's input methods nor its clipboard history get to see it.
  edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  edit->setContextMenuPolicy(Qt::NoContextMenu);
  // Nor does a screen reader speak it.
  HideHiddenTextFromAssistiveTools();
  edit->setMinimumWidth(340);
  return edit;
}

// The field's text, which the field gives up: once it is emptied, the copy handed out is the
// only one of that storage, and the caller overwrites it in place. (A copy made while the field
// still held it would be a new one, and the field's own would be freed unwiped.)
QString TakeFieldText(QLineEdit* edit) {
  QString text = edit->text();
  edit->clear();
  return text;
}

void WipeField(QLineEdit* edit) {
  TakeFieldText(edit).fill(QChar(0));
}

// The password the user typed, as UTF-8; the field is emptied, and the copies made on the way
// are overwritten.
TSecret TakeText(QLineEdit* edit) {
  QString text = TakeFieldText(edit);
  QByteArray utf8 = text.toUtf8();
  TSecret secret = TSecret::CopyOf({utf8.constData(), static_cast<std::size_t>(utf8.size())});
  utf8.fill('\0');
  text.fill(QChar(0));
  return secret;
}

}  // namespace

TPasswordDialog::TPasswordDialog(TKind kind, const QString& name, QWidget* parent)
    : QDialog(parent), FKind(kind) {
  setObjectName("PasswordDialog");
  setWindowTitle(kind == TKind::Open ? "Dokument zamčený heslem"
                 : kind == TKind::Lock ? "Zamknout heslem"
                                       : "Změnit heslo");
  auto* layout = new QVBoxLayout(this);
  // The dialog grows with a problem shown instead of squeezing the note.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  PromptLabel = new QLabel(
      (kind == TKind::Open ? QString("Heslo k dokumentu %1:") : QString("Nové heslo k dokumentu %1:"))
          .arg(name),
      this);
  PromptLabel->setObjectName("PromptLabel");
  PasswordEdit = PasswordField("PasswordEdit", this);
  PromptLabel->setBuddy(PasswordEdit);
  layout->addWidget(PromptLabel);
  layout->addWidget(PasswordEdit);
  if (kind != TKind::Open) {
    RepeatLabel = new QLabel("Heslo znovu, pro kontrolu:", this);
    RepeatLabel->setObjectName("RepeatLabel");
    RepeatEdit = PasswordField("RepeatEdit", this);
    RepeatLabel->setBuddy(RepeatEdit);
    layout->addWidget(RepeatLabel);
    layout->addWidget(RepeatEdit);
    NoteLabel = new QLabel(
        "Zapomenuté heslo nelze nijak obnovit: bez něj se dokument už nikdy neotevře.", this);
    NoteLabel->setObjectName("NoteLabel");
    NoteLabel->setWordWrap(true);
    layout->addWidget(NoteLabel);
  }
  ProblemLabel = new QLabel(this);
  ProblemLabel->setObjectName("ProblemLabel");
  ProblemLabel->setWordWrap(true);
  ProblemLabel->setStyleSheet("color: #b00000;");
  ProblemLabel->hide();
  layout->addWidget(ProblemLabel);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OkBtn = new QPushButton("OK", this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton("Storno", this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &TPasswordDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  FixFormFont(this);
  PasswordEdit->setFocus();
}

TPasswordDialog::~TPasswordDialog() {
  WipeField(PasswordEdit);
  if (RepeatEdit) WipeField(RepeatEdit);
}

void TPasswordDialog::ShowWrongPassword() {
  ShowProblem("Heslo není správné. Zadejte ho znovu.");
}

void TPasswordDialog::ShowProblem(const QString& text) {
  ProblemLabel->setText(text);
  ProblemLabel->show();
  PasswordEdit->setFocus();
}

void TPasswordDialog::accept() {
  if (FKind != TKind::Open) {
    if (PasswordEdit->text().isEmpty()) {
      WipeField(RepeatEdit);
      ShowProblem("Heslo nesmí být prázdné.");
      return;
    }
    if (PasswordEdit->text() != RepeatEdit->text()) {
      WipeField(PasswordEdit);
      WipeField(RepeatEdit);
      ShowProblem("Hesla se neshodují. Zadejte je znovu.");
      return;
    }
  }
  QDialog::accept();
}

TSecret TPasswordDialog::TakePassword() {
  if (RepeatEdit) WipeField(RepeatEdit);
  return TakeText(PasswordEdit);
}

std::optional<TSecret> TDialogPasswords::Password(const std::string& name, bool again) {
  EndBusy();
  TPasswordDialog dialog(TPasswordDialog::TKind::Open, QString::fromStdString(name), FParent);
  if (again) dialog.ShowWrongPassword();
  return Take(dialog);
}

std::optional<TSecret> TDialogPasswords::NewPassword(const std::string& name, bool change) {
  EndBusy();
  TPasswordDialog dialog(change ? TPasswordDialog::TKind::Change : TPasswordDialog::TKind::Lock,
                         QString::fromStdString(name), FParent);
  return Take(dialog);
}

// The key takes a moment to derive: the cursor waits from the OK until the window is back in its
// event loop (or the next question comes, after a wrong password).
std::optional<TSecret> TDialogPasswords::Take(TPasswordDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FBusy = true;
  QTimer::singleShot(0, FParent, [this] { EndBusy(); });
  return dialog.TakePassword();
}

void TDialogPasswords::EndBusy() {
  if (FBusy) QApplication::restoreOverrideCursor();
  FBusy = false;
}
