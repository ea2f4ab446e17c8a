#include "LockedFile.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <system_error>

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

TLockedReader::TLockedReader(const std::string& fileName, IPasswordSource& passwords)
    : FFileName(fileName), FFile(fileName, bmRead) {
  InitSodium();
  if (FFile.Remaining() < static_cast<std::int64_t>(LockedHeaderSize + ChunkOverhead)) Damaged();
  std::memcpy(FHeader, FFile.ReadView(LockedHeaderSize).data(), LockedHeaderSize);
  if (std::memcmp(FHeader, LockedMagic.data(), LockedMagic.size()) != 0) Damaged();
  if (DecodeU32(FHeader + 8) != LockedVersion) throw EDocumentError(FormatMsg(WrongVersionMsg, fileName));
  const TKdfLimits limits{DecodeU32(FHeader + 12), DecodeU32(FHeader + 16)};
  const TKdfLimits most = KdfLimits();
  if (limits.Ops < crypto_pwhash_argon2id_OPSLIMIT_MIN || limits.Ops > most.Ops ||
      limits.MemoryKiB < crypto_pwhash_argon2id_MEMLIMIT_MIN / 1024 || limits.MemoryKiB > most.MemoryKiB)
    Damaged();

  // Every chunk but the last is full, and the last has at least its overhead. Checked before
  // the password is asked for.
  const auto body = static_cast<std::uint64_t>(FFile.Remaining());
  FChunks = (body + SealedChunkSize - 1) / SealedChunkSize;
  if (body - (FChunks - 1) * SealedChunkSize < ChunkOverhead) Damaged();

  for (bool again = false; !FKey; again = true) {
    std::optional<TSecret> password = passwords.Password(fileName, again);
    if (!password) throw EAbort();
    auto candidate = std::make_shared<const TLockKey>(FHeader + 20, limits,
                                                      DeriveKeys(password->View(), FHeader + 20, limits));
    password.reset();
    if (crypto_auth_hmacsha512256_verify(FHeader + MacOffset, FHeader, MacOffset, candidate->MacKey()) == 0)
      FKey = std::move(candidate);
  }
  if (crypto_secretstream_xchacha20poly1305_init_pull(&FStream, FHeader + 36, FKey->StreamKey()) != 0)
    Damaged();
  FPlain[0] = TSecret(LockedChunkSize);
  if (FChunks > 1) FPlain[1] = TSecret(LockedChunkSize);
}

TLockedReader::~TLockedReader() {
  // A chunk still opening uses the stream.
  if (FAhead.valid()) FAhead.wait();
  sodium_memzero(&FStream, sizeof FStream);
}

void TLockedReader::Damaged() {
  ::Damaged(FFileName);
}

std::size_t TLockedReader::OpenChunk(std::uint64_t index) {
  const auto size = static_cast<std::int32_t>(std::min<std::int64_t>(FFile.Remaining(), SealedChunkSize));
  const std::string_view sealed = FFile.ReadView(size);
  const bool first = index == 0;
  unsigned long long plain = 0;
  unsigned char tag = 0;
  if (crypto_secretstream_xchacha20poly1305_pull(
          &FStream, FPlain[index % 2].Data(), &plain, &tag,
          reinterpret_cast<const unsigned char*>(sealed.data()), sealed.size(),
          first ? FHeader : nullptr, first ? LockedHeaderSize : 0) != 0)
    Damaged();
  // Only the last chunk is final, and only with the message tag before it.
  const bool final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
  if (final != (index + 1 == FChunks) ||
      (!final && tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE))
    Damaged();
  return static_cast<std::size_t>(plain);
}

std::string_view TLockedReader::Next() {
  if (FHanded == FChunks) {
    FFile.Commit();
    return {};
  }
  // The chunk opened ahead, or this one now; its damage is raised here either way.
  const std::size_t size = FAhead.valid() ? FAhead.get() : OpenChunk(FHanded);
  const unsigned char* plain = FPlain[FHanded % 2].Data();
  ++FHanded;
  // The next one opens into the other buffer, which the caller is done with: the part it had
  // is valid only until this call. Without a thread, it opens at the next call instead.
  if (FHanded < FChunks) {
    try {
      FAhead = std::async(std::launch::async, [this, index = FHanded] { return OpenChunk(index); });
    } catch (const std::system_error&) {
    }
  }
  // An empty last chunk (a text that ends on a chunk's edge) hands out nothing: the end comes
  // with the next call, after the file's own end is checked.
  if (size == 0) return Next();
  return {reinterpret_cast<const char*>(plain), size};
}

std::unique_ptr<ISealedWriter> CreateSealedWriter(const std::string& fileName, const TLockKey& key) {
  return std::make_unique<TSealedWriter>(fileName, key);
}
