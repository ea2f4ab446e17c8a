// The locked notebook: a native document's bytes sealed under a password.
//
//   magic (8) | version (u32) | Argon2id ops (u32) | Argon2id memory in KiB (u32) | salt (16)
//   | secretstream header (24) | HMAC-SHA-512-256 of everything before it (32)
//   | chunks: XChaCha20-Poly1305 secretstream, 1 MiB of plain text each (+17), the last tagged
//     final; the header is the first chunk's additional data
//
// Integers are little-endian. The password gives a master key (Argon2id, a random salt per key);
// from it come the stream key and the header's MAC key. The header's MAC tells a wrong password
// apart from a damaged body; a chunk that fails, a missing final tag (a cut file) or bytes after
// it (an extended one) are damage. A chunk's plain text is handed out only once the chunk has
// been checked, and the end of the text only once the whole file has: a reader keeps what it
// built from the chunks aside until then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sodium.h>

#include "Secret.h"
#include "core/BinaryFile.h"
#include "core/Services.h"

inline constexpr std::uint32_t LockedVersion = 1;
inline constexpr std::size_t LockedHeaderSize = 8 + 4 + 4 + 4 + 16 + 24 + 32;
inline constexpr std::size_t LockedChunkSize = 1 << 20;
inline constexpr const char* WrongPasswordMsg = "Heslo k dokumentu \"%s\" není správné.";

// Argon2id's cost. New keys take the library's moderate limits, and a file asking for more than
// them is refused before any key is derived: a file cannot make the reader spend more memory or
// time than a file of ours needs.
struct TKdfLimits {
  std::uint32_t Ops;
  std::uint32_t MemoryKiB;
};
TKdfLimits KdfLimits();
// Tests only: cheaper limits for the keys the test makes and the files it reads, so that a test
// does not spend a quarter of a gigabyte and a second per key. The programs never call it.
void SetKdfLimitsForTests(std::optional<TKdfLimits> limits);

// A derived key with the parameters it came from; saves of the same document reuse it.
class TLockKey : public IDocumentKey {
 public:
  TLockKey(const unsigned char* salt, TKdfLimits limits, TSecret keys);
  const unsigned char* Salt() const { return FSalt; }
  TKdfLimits Limits() const { return FLimits; }
  const unsigned char* StreamKey() const { return FKeys.Data(); }
  const unsigned char* MacKey() const { return FKeys.Data() + 32; }

 private:
  unsigned char FSalt[16];
  TKdfLimits FLimits;
  TSecret FKeys;
};

// A new key from `password` (UTF-8 bytes) with a fresh salt and the current limits.
std::shared_ptr<const TLockKey> MakeLockKey(std::string_view password);

// Asked for a locked file's password.
class IPasswordSource {
 public:
  virtual ~IPasswordSource() = default;
  // The password of `fileName` (UTF-8), or nothing when the user gives up. `again`: the one given
  // last was wrong (a source that cannot ask again throws the wrong-password error).
  virtual std::optional<TSecret> Password(const std::string& fileName, bool again) = 0;
};

// A locked file read a chunk at a time. Made, it has checked the header and the password (asked
// of `passwords` until it is right); Next() then hands each chunk's plain text once the chunk
// has been checked, and the empty view that ends them only once the whole file has been: a
// damaged chunk, a cut or an extended file raise EDocumentError with the readers' message, a
// cancelled password request EAbort. The plain text passes through two chunk buffers in locked
// memory, wiped when the reader goes: while one chunk is handed out, the next is read and opened
// into the other on a thread of its own, so that a large notebook's decryption runs beside its
// parsing.
class TLockedReader : public INativeParts {
 public:
  TLockedReader(const std::string& fileName, IPasswordSource& passwords);
  ~TLockedReader() override;
  TLockedReader(const TLockedReader&) = delete;
  TLockedReader& operator=(const TLockedReader&) = delete;

  const std::shared_ptr<const TLockKey>& Key() const { return FKey; }
  std::string_view Next() override;

 private:
  [[noreturn]] void Damaged();
  // Reads chunk `index` (the file's next) and opens it into its buffer; its plain size.
  std::size_t OpenChunk(std::uint64_t index);

  std::string FFileName;
  TBinaryFile FFile;
  unsigned char FHeader[LockedHeaderSize];
  crypto_secretstream_xchacha20poly1305_state FStream;
  std::shared_ptr<const TLockKey> FKey;
  TSecret FPlain[2];  // chunk i opens into FPlain[i % 2]
  std::uint64_t FChunks = 0;
  std::uint64_t FHanded = 0;
  std::future<std::size_t> FAhead;  // the next chunk's opening under way
};

// Seals bytes into `fileName` through the document writer (temporary file, flush, rename).
std::unique_ptr<ISealedWriter> CreateSealedWriter(const std::string& fileName, const TLockKey& key);
