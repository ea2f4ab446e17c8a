#include "LockedFile.h"

#include <sodium.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>

#include "core/BinaryFile.h"
#include "core/Document.h"
#include "core/NativeFormat.h"
#include "core/RecordIO.h"

namespace {

using TStream = crypto_secretstream_xchacha20poly1305_state;
constexpr std::size_t SaltSize = crypto_pwhash_SALTBYTES;
constexpr std::size_t StreamHeaderSize = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr std::size_t MacSize = crypto_auth_hmacsha512256_BYTES;
constexpr std::size_t ChunkOverhead = crypto_secretstream_xchacha20poly1305_ABYTES;
constexpr std::size_t SealedChunkSize = LockedChunkSize + ChunkOverhead;
constexpr std::size_t MacOffset = LockedHeaderSize - MacSize;
constexpr char KdfContext[crypto_kdf_CONTEXTBYTES + 1] = "ZaboLock";
static_assert(SaltSize == 16 && StreamHeaderSize == 24 && MacSize == 32);
static_assert(crypto_secretstream_xchacha20poly1305_KEYBYTES == 32 &&
              crypto_auth_hmacsha512256_KEYBYTES == 32 && crypto_kdf_KEYBYTES == 32);

std::optional<TKdfLimits> TestLimits;

[[noreturn]] void Damaged(const std::string& fileName) {
  throw EDocumentError(FormatMsg(DamagedDocumentMsg, fileName));
}

std::uint32_t DecodeU32(const unsigned char* from) {
  return static_cast<std::uint32_t>(DecodeLittleEndian(reinterpret_cast<const char*>(from)));
}

void EncodeU32(std::uint32_t value, unsigned char* to) {
  EncodeLittleEndian(static_cast<std::int32_t>(value), reinterpret_cast<char*>(to));
}

// The master key from the password, and the two keys from it (stream, then MAC).
TSecret DeriveKeys(std::string_view password, const unsigned char* salt, TKdfLimits limits) {
  InitSodium();
  TSecret master(crypto_kdf_KEYBYTES);
  if (crypto_pwhash(master.Data(), master.Size(), password.data(), password.size(), salt,
                    limits.Ops, static_cast<std::size_t>(limits.MemoryKiB) * 1024,
                    crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw EOutOfMemory();  // the only way it fails with parameters in bounds
  TSecret keys(64);
  crypto_kdf_derive_from_key(keys.Data(), 32, 1, KdfContext, master.Data());
  crypto_kdf_derive_from_key(keys.Data() + 32, 32, 2, KdfContext, master.Data());
  return keys;
}

void WriteHeader(unsigned char* header, const TLockKey& key, const unsigned char* streamHeader) {
  std::memcpy(header, LockedMagic.data(), LockedMagic.size());
  EncodeU32(LockedVersion, header + 8);
  EncodeU32(key.Limits().Ops, header + 12);
  EncodeU32(key.Limits().MemoryKiB, header + 16);
  std::memcpy(header + 20, key.Salt(), SaltSize);
  std::memcpy(header + 36, streamHeader, StreamHeaderSize);
  crypto_auth_hmacsha512256(header + MacOffset, header, MacOffset, key.MacKey());
}

// Faults the pages of a large plain text in on another core while this one decrypts into them. The
// buffer is fresh memory each time, and the system clearing it page by page on first touch costs
// about as much as the decryption itself; nothing of the text passes through the other thread.
// Where the system cannot (MADV_POPULATE_WRITE is Linux 5.14) or no thread can be had, the pages
// are faulted in by the decryption as before.
class TPrefault {
 public:
  TPrefault(unsigned char* data, std::size_t size) {
    if (size < 8 * LockedChunkSize) return;  // a small notebook's faults cost less than a thread
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // Only the pages wholly inside the buffer.
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) / page * page;
    try {
      FThread = std::thread([first, end] {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
      });
    } catch (const std::system_error&) {
    }
  }
  ~TPrefault() {
    if (FThread.joinable()) FThread.join();
  }
  TPrefault(const TPrefault&) = delete;
  TPrefault& operator=(const TPrefault&) = delete;

 private:
  std::thread FThread;
};

class TSealedWriter : public ISealedWriter {
 public:
  TSealedWriter(const std::string& fileName, const TLockKey& key)
      : FFile(fileName, bmWrite), FPlain(LockedChunkSize), FSealed(new unsigned char[SealedChunkSize]) {
    unsigned char streamHeader[StreamHeaderSize];
    crypto_secretstream_xchacha20poly1305_init_push(&FStream, streamHeader, key.StreamKey());
    WriteHeader(FHeader, key, streamHeader);
    FFile.WriteString({reinterpret_cast<const char*>(FHeader), LockedHeaderSize});
  }
  ~TSealedWriter() override { sodium_memzero(&FStream, sizeof FStream); }

  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      // A full chunk goes out only when more follows: the last one, full or not, is final.
      if (FFilled == LockedChunkSize) SealChunk(crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
      const std::size_t n = std::min(bytes.size(), LockedChunkSize - FFilled);
      std::memcpy(FPlain.Data() + FFilled, bytes.data(), n);
      FFilled += n;
      bytes.remove_prefix(n);
    }
  }

  void Commit() override {
    SealChunk(crypto_secretstream_xchacha20poly1305_TAG_FINAL);
    FFile.Commit();
  }

 private:
  void SealChunk(unsigned char tag) {
    unsigned long long sealed = 0;
    const bool first = !FStarted;
    crypto_secretstream_xchacha20poly1305_push(&FStream, FSealed.get(), &sealed, FPlain.Data(),
                                               FFilled, first ? FHeader : nullptr,
                                               first ? LockedHeaderSize : 0, tag);
    FStarted = true;
    FFile.WriteString({reinterpret_cast<const char*>(FSealed.get()), static_cast<std::size_t>(sealed)});
    FFilled = 0;
  }

  TBinaryFile FFile;
  TStream FStream;
  unsigned char FHeader[LockedHeaderSize];
  TSecret FPlain;
  std::unique_ptr<unsigned char[]> FSealed;
  std::size_t FFilled = 0;
  bool FStarted = false;
};

}  // namespace

TKdfLimits KdfLimits() {
  if (TestLimits) return *TestLimits;
  return {crypto_pwhash_argon2id_OPSLIMIT_MODERATE, crypto_pwhash_argon2id_MEMLIMIT_MODERATE / 1024};
}

void SetKdfLimitsForTests(std::optional<TKdfLimits> limits) {
  TestLimits = limits;
}

TLockKey::TLockKey(const unsigned char* salt, TKdfLimits limits, TSecret keys)
    : FLimits(limits), FKeys(std::move(keys)) {
  std::memcpy(FSalt, salt, SaltSize);
}

std::shared_ptr<const TLockKey> MakeLockKey(std::string_view password) {
  InitSodium();
  unsigned char salt[SaltSize];
  randombytes_buf(salt, sizeof salt);
  const TKdfLimits limits = KdfLimits();
  return std::make_shared<const TLockKey>(salt, limits, DeriveKeys(password, salt, limits));
}

TOpenedFile OpenLockedFile(const std::string& fileName, IPasswordSource& passwords) {
  InitSodium();
  TBinaryFile file(fileName, bmRead);
  if (file.Remaining() < static_cast<std::int64_t>(LockedHeaderSize + ChunkOverhead)) Damaged(fileName);
  unsigned char header[LockedHeaderSize];
  std::memcpy(header, file.ReadView(LockedHeaderSize).data(), LockedHeaderSize);
  if (std::memcmp(header, LockedMagic.data(), LockedMagic.size()) != 0) Damaged(fileName);
  if (DecodeU32(header + 8) != LockedVersion) throw EDocumentError(FormatMsg(WrongVersionMsg, fileName));
  const TKdfLimits limits{DecodeU32(header + 12), DecodeU32(header + 16)};
  const TKdfLimits most = KdfLimits();
  if (limits.Ops < crypto_pwhash_argon2id_OPSLIMIT_MIN || limits.Ops > most.Ops ||
      limits.MemoryKiB < crypto_pwhash_argon2id_MEMLIMIT_MIN / 1024 || limits.MemoryKiB > most.MemoryKiB)
    Damaged(fileName);

  // Every chunk but the last is full, and the last has at least its overhead; the plain text
  // is what remains without the overheads. Checked before the password is asked for.
  const auto body = static_cast<std::uint64_t>(file.Remaining());
  const std::uint64_t chunks = (body + SealedChunkSize - 1) / SealedChunkSize;
  if (body - (chunks - 1) * SealedChunkSize < ChunkOverhead) Damaged(fileName);
  const std::uint64_t plainSize = body - chunks * ChunkOverhead;

  std::shared_ptr<const TLockKey> key;
  for (bool again = false; !key; again = true) {
    std::optional<TSecret> password = passwords.Password(fileName, again);
    if (!password) throw EAbort();
    auto candidate = std::make_shared<const TLockKey>(header + 20, limits,
                                                      DeriveKeys(password->View(), header + 20, limits));
    password.reset();
    if (crypto_auth_hmacsha512256_verify(header + MacOffset, header, MacOffset, candidate->MacKey()) == 0)
      key = std::move(candidate);
  }

  TStream stream;
  if (crypto_secretstream_xchacha20poly1305_init_pull(&stream, header + 36, key->StreamKey()) != 0)
    Damaged(fileName);
  TOpenedFile opened{key, TWipedBuffer(static_cast<std::size_t>(plainSize))};
  // Joined before the buffer is handed on or, on damage, wiped and freed.
  const TPrefault prefault(opened.Native.Data(), static_cast<std::size_t>(plainSize));
  std::size_t done = 0;
  bool final = false;
  for (std::uint64_t c = 0; c < chunks; ++c) {
    const auto size = static_cast<std::int32_t>(std::min<std::int64_t>(file.Remaining(), SealedChunkSize));
    const std::string_view sealed = file.ReadView(size);
    unsigned long long plain = 0;
    unsigned char tag = 0;
    if (crypto_secretstream_xchacha20poly1305_pull(
            &stream, opened.Native.Data() + done, &plain, &tag,
            reinterpret_cast<const unsigned char*>(sealed.data()), sealed.size(),
            c == 0 ? header : nullptr, c == 0 ? LockedHeaderSize : 0) != 0) {
      sodium_memzero(&stream, sizeof stream);
      Damaged(fileName);
    }
    done += static_cast<std::size_t>(plain);
    final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    // Only the last chunk is final, and only with the message tag before it.
    if (final != (c + 1 == chunks) ||
        (!final && tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE)) {
      sodium_memzero(&stream, sizeof stream);
      Damaged(fileName);
    }
  }
  sodium_memzero(&stream, sizeof stream);
  file.Commit();
  return opened;
}

std::unique_ptr<ISealedWriter> CreateSealedWriter(const std::string& fileName, const TLockKey& key) {
  return std::make_unique<TSealedWriter>(fileName, key);
}
