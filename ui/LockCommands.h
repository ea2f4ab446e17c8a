// Locked notebooks in the window: the lock service the document opens and saves through, whose
// password questions name the file the user knows, and the commands "Zamknout heslem...",
// "Změnit heslo..." and "Odemknout trvale". Each command puts its change on disk at once, so the
// file is locked (or plain) when the command ends; a cancelled or failed save takes it back.
#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "core/Services.h"
#include "lock/DocumentLock.h"

class IPasswordPrompts;
class QAction;
class QMenu;
class TAppDocument;

class TLockCommands {
 public:
  TLockCommands(IPasswordPrompts& passwords, IPrompts& prompts);
  ~TLockCommands();
  TLockCommands(const TLockCommands&) = delete;
  TLockCommands& operator=(const TLockCommands&) = delete;

  // The service the document gets; it outlives the document and its snapshots.
  IDocumentLock& Service() { return FService; }

  // The window's part: its document, the name a file's password is asked under, and the save
  // that puts a change of the lock on disk (true when it did).
  TAppDocument* Document = nullptr;
  std::function<std::string(const std::string& path)> PasswordName;
  std::function<bool()> SaveLockChange;
  std::function<void(const std::exception&)> ShowError;

  // The commands at the end of `menu`, enabled as the document is locked or not each time the
  // menu opens.
  void AddItems(QMenu* menu);
  void UpdateItems();
  QAction* LockItem = nullptr;
  QAction* ChangeItem = nullptr;
  QAction* UnlockItem = nullptr;

  void Lock();
  void ChangePassword();
  void Unlock();

 private:
  // Asks the lock service's password questions through the window's prompts.
  class TAskedPasswords : public IPasswordSource {
   public:
    explicit TAskedPasswords(TLockCommands& owner) : FOwner(owner) {}
    std::optional<TSecret> Password(const std::string& fileName, bool again) override;

   private:
    TLockCommands& FOwner;
  };
  // A new key from a password typed twice; nothing when the user cancels.
  std::shared_ptr<const IDocumentKey> NewKey(bool change);
  // The document takes `key` and is saved; without the save it gets its old key back.
  void ApplyKey(std::shared_ptr<const IDocumentKey> key);
  std::string ShownName() const;

  IPasswordPrompts& FPasswords;
  IPrompts& FPrompts;
  TAskedPasswords FAsked;
  TDocumentLock FService;
};
