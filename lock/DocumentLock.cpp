#include "DocumentLock.h"

#include "core/Document.h"

std::shared_ptr<const IDocumentKey> TDocumentLock::Open(
    const std::string& fileName, const std::function<void(INativeParts& native)>& read) {
  TLockedReader reader(fileName, FPasswords);
  read(reader);
  // Whatever the reader left is checked too: the key counts only for a whole, sound file.
  while (!reader.Next().empty()) {
  }
  return reader.Key();
}

std::unique_ptr<ISealedWriter> TDocumentLock::Seal(const std::string& fileName, const IDocumentKey& key) {
  // Keys come only from this library; another kind here is a programming error.
  const auto* lockKey = dynamic_cast<const TLockKey*>(&key);
  if (!lockKey) throw EDocumentError("Neznámý klíč dokumentu.");
  return CreateSealedWriter(fileName, *lockKey);
}
