// The window's password questions: the password of a locked notebook being opened, and a new
// password (typed twice) for locking one or changing its password.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

#include "lock/Secret.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// What the window asks about passwords: the dialogs below, or a script in tests. Names are the
// file names shown to the user (UTF-8).
class IPasswordPrompts {
 public:
  virtual ~IPasswordPrompts() = default;
  // The password of the locked notebook `name`; `again`: the last one given was wrong. Nothing
  // when the user cancels.
  virtual std::optional<TSecret> Password(const std::string& name, bool again) = 0;
  // A new password for `name`, the same twice; nothing when the user cancels. `change`: the
  // notebook is locked already and gets another password.
  virtual std::optional<TSecret> NewPassword(const std::string& name, bool change) = 0;
};

class TPasswordDialog : public QDialog {
  Q_OBJECT

 public:
  enum class TKind { Open, Lock, Change };
  TPasswordDialog(TKind kind, const QString& name, QWidget* parent = nullptr);
  ~TPasswordDialog() override;

  // Tells that the password given last was wrong.
  void ShowWrongPassword();
  // The password typed, as UTF-8; the fields are emptied.
  TSecret TakePassword();

  QLabel* PromptLabel = nullptr;
  QLineEdit* PasswordEdit = nullptr;
  QLabel* RepeatLabel = nullptr;   // a new password only
  QLineEdit* RepeatEdit = nullptr;  // a new password only
  QLabel* NoteLabel = nullptr;     // a new password only: a forgotten one cannot be recovered
  QLabel* ProblemLabel = nullptr;  // a wrong password, two that differ, an empty one
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 public slots:
  // A new password is taken only when both fields hold the same one, and not an empty one.
  void accept() override;

 private:
  void ShowProblem(const QString& text);
  const TKind FKind;
};

// The dialogs, modal over `parent`.
class TDialogPasswords : public IPasswordPrompts {
 public:
  explicit TDialogPasswords(QWidget* parent) : FParent(parent) {}
  std::optional<TSecret> Password(const std::string& name, bool again) override;
  std::optional<TSecret> NewPassword(const std::string& name, bool change) override;

 private:
  std::optional<TSecret> Take(TPasswordDialog& dialog);
  void EndBusy();
  QWidget* FParent;
  bool FBusy = false;
};
