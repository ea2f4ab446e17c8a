// Bytes that must not outlive their use: a password, a key, a locked document's plain text. They
// live in memory the system is asked not to swap out, and are wiped when freed.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

// Makes sure the library is ready; every entry point of the lock library calls it.
void InitSodium();

class TSecret {
 public:
  TSecret() = default;
  explicit TSecret(std::size_t size);
  // A copy of bytes that are held elsewhere only for a moment (a password field's text).
  static TSecret CopyOf(std::string_view bytes);
  ~TSecret();
  TSecret(TSecret&& other) noexcept;
  TSecret& operator=(TSecret&& other) noexcept;
  TSecret(const TSecret&) = delete;
  TSecret& operator=(const TSecret&) = delete;

  unsigned char* Data() { return FData; }
  const unsigned char* Data() const { return FData; }
  std::size_t Size() const { return FSize; }
  std::string_view View() const { return {reinterpret_cast<const char*>(FData), FSize}; }
  // Fewer bytes count from now on; the rest are wiped.
  void Shrink(std::size_t size);

 private:
  unsigned char* FData = nullptr;
  std::size_t FSize = 0;
};
