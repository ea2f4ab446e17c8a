// The lock service the document asks: opens locked files with passwords from a source, and seals
// saves with the document's key.
#pragma once

#include "LockedFile.h"

class TDocumentLock : public IDocumentLock {
 public:
  explicit TDocumentLock(IPasswordSource& passwords) : FPasswords(passwords) {}
  std::shared_ptr<const IDocumentKey> Open(
      const std::string& fileName, const std::function<void(INativeParts& native)>& read) override;
  std::unique_ptr<ISealedWriter> Seal(const std::string& fileName, const IDocumentKey& key) override;

 private:
  IPasswordSource& FPasswords;
};
