#include "DocumentLock.h"

#include "core/Document.h"

std::shared_ptr<const IDocumentKey> TDocumentLock::Open(
    const std::string& fileName, const std::function<void(std::string_view native)>& read) {
  TOpenedFile opened = OpenLockedFile(fileName, FPasswords);
  read(opened.Native.View());
  return opened.Key;
}

std::unique_ptr<ISealedWriter> TDocumentLock::Seal(const std::string& fileName, const IDocumentKey& key) {
  // Keys come only from this library; another kind here is a programming error.
  const auto* lockKey = dynamic_cast<const TLockKey*>(&key);
  if (!lockKey) throw EDocumentError("Neznámý klíč dokumentu.");
  return CreateSealedWriter(fileName, *lockKey);
}
