#include "LockCommands.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "FileCommands.h"
#include "Guarded.h"
#include "PasswordDialog.h"
#include "core/AppDocument.h"
#include "widgets/Hints.h"

TLockCommands::TLockCommands(IPasswordPrompts& passwords, IPrompts& prompts)
    : FPasswords(passwords), FPrompts(prompts), FAsked(*this), FService(FAsked) {}

TLockCommands::~TLockCommands() = default;

std::optional<TSecret> TLockCommands::TAskedPasswords::Password(const std::string& fileName,
                                                                bool again) {
  const std::string name = FOwner.PasswordName ? FOwner.PasswordName(fileName) : ExtractFileName(fileName);
  return FOwner.FPasswords.Password(name, again);
}

void TLockCommands::AddItems(QMenu* menu) {
  menu->addSeparator();
  LockItem = menu->addAction("Zamknout &heslem...");
  SetHint(LockItem, "Zamknout heslem|Zašifruje dokument heslem; bez hesla ho nikdo nepřečte.");
  ChangeItem = menu->addAction("Změnit hes&lo...");
  SetHint(ChangeItem, "Změnit heslo|Zamkne dokument jiným heslem.");
  UnlockItem = menu->addAction("O&demknout trvale");
  SetHint(UnlockItem, "Odemknout trvale|Uloží dokument znovu bez hesla.");
  LockItem->setObjectName("LockItem");
  ChangeItem->setObjectName("ChangePasswordItem");
  UnlockItem->setObjectName("UnlockItem");
  QObject::connect(LockItem, &QAction::triggered, [this] { Lock(); });
  QObject::connect(ChangeItem, &QAction::triggered, [this] { ChangePassword(); });
  QObject::connect(UnlockItem, &QAction::triggered, [this] { Unlock(); });
  QObject::connect(menu, &QMenu::aboutToShow, [this] { UpdateItems(); });
  UpdateItems();
}

void TLockCommands::UpdateItems() {
  const bool locked = Document && Document->Locked();
  LockItem->setEnabled(Document && !locked);
  ChangeItem->setEnabled(locked);
  UnlockItem->setEnabled(locked);
}

std::string TLockCommands::ShownName() const {
  return Document->HasFile() ? ExtractFileName(Document->FileName()) : Document->DisplayName();
}

std::shared_ptr<const IDocumentKey> TLockCommands::NewKey(bool change) {
  std::optional<TSecret> password = FPasswords.NewPassword(ShownName(), change);
  if (!password) return nullptr;
  // The derivation takes a moment.
  struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  } wait;
  return MakeLockKey(password->View());
}

void TLockCommands::ApplyKey(std::shared_ptr<const IDocumentKey> key) {
  std::shared_ptr<const IDocumentKey> old = Document->LockKey();
  Document->SetLockKey(std::move(key));
  if (!SaveLockChange()) Document->SetLockKey(std::move(old));
}

// The key's derivation may fail for want of memory; the document then stays as it was.
void TLockCommands::Lock() {
  if (!Document || Document->Locked()) return;
  RunGuarded([&] {
    if (std::shared_ptr<const IDocumentKey> key = NewKey(false)) ApplyKey(std::move(key));
  }, ShowError);
}

void TLockCommands::ChangePassword() {
  if (!Document || !Document->Locked()) return;
  RunGuarded([&] {
    if (std::shared_ptr<const IDocumentKey> key = NewKey(true)) ApplyKey(std::move(key));
  }, ShowError);
}

void TLockCommands::Unlock() {
  if (!Document || !Document->Locked()) return;
  if (FPrompts.MessageBox("Dokument „" + ShownName() +
                              "“ se uloží bez hesla a kdokoli si ho přečte. Odemknout ho trvale?",
                          AppName, TMsgIcon::Question, TMsgButtons::YesNo) != TMsgResult::Yes)
    return;
  // A document bound to no notebook file has no locked file to undo: its next save is plain.
  if (!Document->HasFile() || !IsNativeFileName(Document->FileName())) {
    Document->SetLockKey(nullptr);
    return;
  }
  ApplyKey(nullptr);
}
