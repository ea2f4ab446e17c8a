#include "Secret.h"

#include <sodium.h>

#include <cstring>
#include <utility>

#include "core/SysErrors.h"

void InitSodium() {
  // Idempotent and thread-safe; it fails only without a source of randomness.
  if (sodium_init() < 0) throw Exception("libsodium could not be initialised");
}

TSecret::TSecret(std::size_t size) : FSize(size) {
  InitSodium();
  // One byte at least, so that an empty secret still has its own guarded block.
  FData = static_cast<unsigned char*>(sodium_malloc(size == 0 ? 1 : size));
  if (!FData) throw EOutOfMemory();
}

TSecret TSecret::CopyOf(std::string_view bytes) {
  TSecret secret(bytes.size());
  if (!bytes.empty()) std::memcpy(secret.FData, bytes.data(), bytes.size());
  return secret;
}

TSecret::~TSecret() {
  // sodium_free wipes the block before it lets it go.
  if (FData) sodium_free(FData);
}

TSecret::TSecret(TSecret&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)) {}

TSecret& TSecret::operator=(TSecret&& other) noexcept {
  if (this != &other) {
    if (FData) sodium_free(FData);
    FData = std::exchange(other.FData, nullptr);
    FSize = std::exchange(other.FSize, 0);
  }
  return *this;
}

void TSecret::Shrink(std::size_t size) {
  if (size >= FSize) return;
  sodium_memzero(FData + size, FSize - size);
  FSize = size;
}
