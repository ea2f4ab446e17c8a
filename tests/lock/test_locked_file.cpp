// The locked container: what goes in comes out, and any change to the file, a cut or an added
// tail, or a wrong password gives an error and nothing of the text.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/AppDocument.h"
#include "core/Cp1250.h"
#include "core/RecordIO.h"
#include "support/LockedFiles.h"
#include "support/NoListeners.h"
#include "support/TempFiles.h"

namespace {

constexpr std::size_t Overhead = 17;  // each chunk's authentication tag
constexpr std::size_t SealedChunk = LockedChunkSize + Overhead;

class LockedFile : public ::testing::Test {
 protected:
  // Saves `document` locked with `password` into `name` and returns the path.
  std::string SaveLocked(TAppDocument& document, const std::string& name,
                         const std::string& password = "heslo") {
    document.SetServices({.Lock = &Lock});
    document.SetLockKey(MakeLockKey(password));
    document.SetFileName(Dir.Path(name));
    document.SaveDocument();
    return document.FileName();
  }
  // Loads `path` into Loaded with the scripted answers.
  void Load(const std::string& path, std::vector<std::optional<std::string>> answers) {
    Passwords.Answers.assign(answers.begin(), answers.end());
    Passwords.Asked.clear();
    Loaded.SetServices({.Lock = &Lock});
    Loaded.SetFileName(path);
    Loaded.LoadDocument();
  }
  // A load of `path` that must fail: the error's text. Nothing is read: the document keeps what
  // it held (an earlier load's content, its key).
  std::string Refused(const std::string& path, std::vector<std::optional<std::string>> answers) {
    const std::string before = NativeBytes(Loaded);
    const bool locked = Loaded.Locked();
    try {
      Load(path, std::move(answers));
    } catch (const Exception& e) {
      EXPECT_TRUE(NativeBytes(Loaded) == before);
      EXPECT_EQ(Loaded.Locked(), locked);
      return e.what();
    }
    ADD_FAILURE() << "loaded";
    return {};
  }
  std::string Damaged(const std::string& path) { return FormatMsg(DamagedDocumentMsg, path); }

  TNoListeners Quiet;
  TCheapKeys Cheap;
  TTempDir Dir;
  TScriptedPasswords Passwords;
  TDocumentLock Lock{Passwords};
  TAppDocument Loaded;
};

// A document whose native bytes are exactly `size` long (from a one-page document's 57).
void FillTo(TAppDocument& document, std::size_t size) {
  AddPage(document, "p", "");
  const std::size_t empty = NativeDocumentSize(document);
  document.Groups().Items(0)->Pages().Items(0)->SetText(std::string(size - empty, 'x'));
}

TEST_F(LockedFile, RoundTripsKeepEveryByteAndNoPlainText) {
  struct Case {
    const char* name;
    std::function<void(TAppDocument&)> fill;
    std::size_t chunks;
  };
  const std::string czech = "Příliš žluťoučký kůň úpěl ďábelské ódy";
  const Case cases[] = {
      {"empty", [](TAppDocument&) {}, 1},
      {"czech", [&](TAppDocument& d) {
         AddPage(d, "Deník", Utf8ToCp1250(czech));
         d.SetActive(0, 0);
       }, 1},
      {"one full chunk", [](TAppDocument& d) { FillTo(d, LockedChunkSize); }, 1},
      {"a byte more", [](TAppDocument& d) { FillTo(d, LockedChunkSize + 1); }, 2},
      {"several chunks", [](TAppDocument& d) {
         for (int p = 0; p < 30; ++p)
           AddPage(d, "Strana " + std::to_string(p),
                   std::string(100000 + p, static_cast<char>('a' + p % 26)) + "\r\nkonec");
         d.SetActive(29, 0);
       }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAppDocument document;
    c.fill(document);
    const std::string native = NativeBytes(document);
    const std::string path = SaveLocked(document, std::string(c.name) + ".zbd");
    const std::string sealed = ReadBytes(path);
    EXPECT_EQ(sealed.substr(0, LockedMagic.size()), LockedMagic);
    EXPECT_EQ(sealed.size(), LockedHeaderSize + native.size() + c.chunks * Overhead);
    for (std::size_t i = 0; i + 64 <= native.size(); i += 4096)
      ASSERT_EQ(sealed.find(native.substr(i, 64)), std::string::npos) << "plain text at " << i;

    Load(path, {"heslo"});
    EXPECT_EQ(Passwords.Asked, std::vector<bool>{false});
    EXPECT_TRUE(Loaded.Locked());
    EXPECT_TRUE(NativeBytes(Loaded) == native);

    // A save of the loaded document stays locked under the same key, with a stream of its own.
    Loaded.SaveDocument();
    const std::string resealed = ReadBytes(path);
    EXPECT_EQ(resealed.substr(0, 36), sealed.substr(0, 36)) << "magic, parameters and salt";
    EXPECT_NE(resealed.substr(36, 24), sealed.substr(36, 24)) << "a stream header used twice";
    Load(path, {"heslo"});
    EXPECT_TRUE(NativeBytes(Loaded) == native);

    // Unlocked, the same document is the plain format's bytes again.
    Loaded.SetLockKey(nullptr);
    Loaded.SaveDocument();
    EXPECT_TRUE(ReadBytes(path) == native);
  }
}

// A notebook of many chunks, read a chunk at a time: every byte arrives, and damage in its last
// chunk, found after every other chunk has been read, still reads nothing.
TEST_F(LockedFile, ALargeNotebookComesBackWholeAndItsDamagedEndReadsNothing) {
  TAppDocument document;
  for (int p = 0; p < 100; ++p)
    AddPage(document, "Strana " + std::to_string(p),
            std::string(100000 + p, static_cast<char>('a' + p % 26)) + "\r\nkonec");
  document.SetActive(99, 0);
  const std::string native = NativeBytes(document);
  ASSERT_GT(native.size(), 8 * LockedChunkSize);
  const std::string path = SaveLocked(document, "large.zbd");
  Load(path, {"heslo"});
  EXPECT_TRUE(NativeBytes(Loaded) == native);

  std::string sealed = ReadBytes(path);
  sealed[sealed.size() - Overhead - 1] ^= 1;
  const std::string probe = Dir.Path("probe.zbd");
  WriteBytes(probe, sealed);
  EXPECT_EQ(Refused(probe, {"heslo"}), Damaged(probe));
}

// The plain text arrives a chunk at a time: each field of a group's and a page's record cut by
// a chunk's edge, and a text longer than two chunks, come back whole.
TEST_F(LockedFile, FieldsAcrossChunkEdgesArriveWhole) {
  const std::string second = "\x0aSkupina ab";  // the second group's record: its name's length, name
  constexpr std::size_t RecordsSize = 46;       // that group's record and its page's
  for (std::size_t into = 1; into <= RecordsSize; ++into) {
    SCOPED_TRACE("the edge " + std::to_string(into) + " bytes into the second group");
    TAppDocument document;
    AddPage(document, "p", "");
    AddPage(document, "ab", "cd");
    const std::size_t at = NativeBytes(document).find(second);
    ASSERT_NE(at, std::string::npos);
    document.Groups().Items(0)->Pages().Items(0)->SetText(std::string(LockedChunkSize - into - at, 'x'));
    document.SetActive(1, 0);
    const std::string native = NativeBytes(document);
    ASSERT_EQ(native.find(second), LockedChunkSize - into);
    Load(SaveLocked(document, "edge.zbd"), {"heslo"});
    EXPECT_TRUE(NativeBytes(Loaded) == native);
  }
  TAppDocument document;
  AddPage(document, "dlouhá", std::string(2 * LockedChunkSize + 5, 'y') + "konec");
  AddPage(document, "krátká", "text");
  const std::string native = NativeBytes(document);
  Load(SaveLocked(document, "long.zbd"), {"heslo"});
  EXPECT_TRUE(NativeBytes(Loaded) == native);
}

// Soundly sealed bytes that are no notebook (only a holder of the password could make them) are
// refused as the plain reader refuses them, and the notebook open before stays: among them a
// text claiming nearly 2 GB in a file of 3 MiB, which ends as a cut file does.
TEST_F(LockedFile, SoundlySealedBytesThatAreNoNotebookAreRefused) {
  auto integer = [](std::int32_t value) {
    std::string bytes(4, '\0');
    EncodeLittleEndian(value, bytes.data());
    return bytes;
  };
  // A notebook's start up to its first group's text length.
  const std::string start = "KVFF0106" + integer(65536) + integer(1) + std::string("\x01g\x00\x00", 4);
  const auto key = MakeLockKey("heslo");
  const std::string beyondEnd = ReadBeyondEndError().what();
  const struct {
    const char* name;
    std::string native;
    std::string error;  // %s: the file
  } cases[] = {
      {"another format's magic", "KVFF0105" + integer(65536) + integer(0) + integer(-1) + integer(-1),
       DamagedDocumentMsg},
      {"another version", "KVFF0106" + integer(65537) + integer(0) + integer(-1) + integer(-1),
       WrongVersionMsg},
      {"cut inside a group", start + integer(5) + "ab", beyondEnd},
      {"a text longer than the file", start + integer(0x7FFFFFF0) + std::string(3 * LockedChunkSize, 'x'),
       beyondEnd},
  };
  TAppDocument document;
  AddPage(document, "Strana", "obsah");
  const std::string before = NativeBytes(document);
  Load(SaveLocked(document, "before.zbd"), {"heslo"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Dir.Path("sealed.zbd");
    const std::unique_ptr<ISealedWriter> writer = CreateSealedWriter(path, *key);
    writer->Write(c.native);
    writer->Commit();
    EXPECT_EQ(Refused(path, {"heslo"}), FormatMsg(c.error.c_str(), path));
    EXPECT_TRUE(NativeBytes(Loaded) == before);
  }
}

TEST_F(LockedFile, AWrongPasswordIsAskedAgainAndCancellingReadsNothing) {
  TAppDocument document;
  AddPage(document, "tajné", "obsah");
  const std::string path = SaveLocked(document, "a.zbd", "správné");

  Load(path, {"špatné", "správné"});
  EXPECT_EQ(Passwords.Asked, (std::vector<bool>{false, true}));
  EXPECT_EQ(Loaded.Groups().Count(), 1);
  EXPECT_TRUE(Loaded.LoadTouched());

  EXPECT_EQ(Refused(path, {"špatné", "Správné", std::nullopt}), EAbort().what());
  EXPECT_EQ(Passwords.Asked, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(Refused(path, {""}), EAbort().what()) << "an empty password is only a wrong one";
  EXPECT_FALSE(Loaded.LoadTouched());
  EXPECT_EQ(Loaded.Groups().Count(), 1) << "the notebook read before stays";
}

// Each byte changed in turn (the low bit and the high bit) and the file cut at each length:
// every one is refused with nothing read. A change in the body is damage; in the salt, the
// stream header or the MAC it cannot be told from a wrong password.
TEST_F(LockedFile, EveryChangedByteAndEveryCutIsRefused) {
  TAppDocument document;
  AddPage(document, "Strana", "Sem patří poznámka.");
  const std::string path = SaveLocked(document, "small.zbd");
  const std::string sealed = ReadBytes(path);
  const std::string probe = Dir.Path("probe.zbd");
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    for (const unsigned char bit : {0x01, 0x80}) {
      SCOPED_TRACE("byte " + std::to_string(i) + " bit " + std::to_string(bit));
      std::string changed = sealed;
      changed[i] = static_cast<char>(changed[i] ^ bit);
      WriteBytes(probe, changed);
      const std::string error = Refused(probe, {"heslo", std::nullopt});
      if (i < 20) {
        EXPECT_TRUE(error == Damaged(probe) || error == FormatMsg(WrongVersionMsg, probe)) << error;
        EXPECT_TRUE(Passwords.Asked.empty());
      } else if (i < LockedHeaderSize) {
        EXPECT_EQ(error, EAbort().what());
        EXPECT_EQ(Passwords.Asked, (std::vector<bool>{false, true}));
      } else {
        EXPECT_EQ(error, Damaged(probe));
        EXPECT_EQ(Passwords.Asked, std::vector<bool>{false});
      }
    }
  }
  for (std::size_t size = 0; size < sealed.size(); ++size) {
    SCOPED_TRACE("cut to " + std::to_string(size));
    WriteBytes(probe, sealed.substr(0, size));
    Refused(probe, {"heslo", std::nullopt});
  }
}

TEST_F(LockedFile, ChunksCutAddedOrReorderedAreDamage) {
  TAppDocument document;
  FillTo(document, 2 * LockedChunkSize + 1000);
  const std::string path = SaveLocked(document, "three.zbd");
  const std::string sealed = ReadBytes(path);
  ASSERT_EQ(sealed.size(), LockedHeaderSize + 2 * SealedChunk + 1000 + Overhead);
  const std::string header = sealed.substr(0, LockedHeaderSize);
  const std::string first = sealed.substr(LockedHeaderSize, SealedChunk);
  const std::string second = sealed.substr(LockedHeaderSize + SealedChunk, SealedChunk);
  const std::string last = sealed.substr(LockedHeaderSize + 2 * SealedChunk);
  TAppDocument other;
  AddPage(other, "jiný", "dokument");
  const std::string otherSealed = ReadBytes(SaveLocked(other, "other.zbd"));
  const std::string otherLast = otherSealed.substr(LockedHeaderSize);

  const std::pair<const char*, std::string> cases[] = {
      {"the final chunk dropped", header + first + second},
      {"the last two dropped", header + first},
      {"one byte added", sealed + "x"},
      {"a tag's worth of zeros added", sealed + std::string(Overhead, '\0')},
      {"the final chunk repeated", sealed + last},
      {"another file's final chunk added", sealed + otherLast},
      {"two chunks swapped", header + second + first + last},
      {"a middle chunk repeated", header + first + first + second + last},
      {"a middle chunk dropped", header + first + last},
  };
  const std::string probe = Dir.Path("probe.zbd");
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    WriteBytes(probe, bytes);
    EXPECT_EQ(Refused(probe, {"heslo"}), Damaged(probe));
  }
}

// Parameters that would make the reader derive with more memory or time than a file of ours
// needs (or with less than the library allows) are refused before the password is asked for.
TEST_F(LockedFile, ParametersOutOfBoundsAreRefusedBeforeAnyDerivation) {
  TAppDocument document;
  AddPage(document, "p", "text");
  const std::string sealed = ReadBytes(SaveLocked(document, "a.zbd"));
  struct Case {
    const char* name;
    std::size_t offset;
    std::uint32_t value;
    bool realLimits;  // against the programs' limits instead of the test's
  };
  const Case cases[] = {
      {"no passes", 12, 0, false},
      {"a pass more than ours", 12, TCheapKeys::Limits.Ops + 1, false},
      {"memory below the minimum", 16, 7, false},
      {"a KiB more than ours", 16, TCheapKeys::Limits.MemoryKiB + 1, false},
      {"4 TiB", 16, 0xFFFFFFFF, true},
      {"double the moderate memory", 16, 2 * 262144, true},
      {"four billion passes", 12, 0xFFFFFFFF, true},
  };
  const std::string probe = Dir.Path("probe.zbd");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string changed = sealed;
    const std::string le = Le32(static_cast<std::int32_t>(c.value));
    changed.replace(c.offset, 4, le);
    WriteBytes(probe, changed);
    if (c.realLimits) SetKdfLimitsForTests(std::nullopt);
    EXPECT_EQ(Refused(probe, {"heslo"}), Damaged(probe));
    SetKdfLimitsForTests(TCheapKeys::Limits);
    EXPECT_TRUE(Passwords.Asked.empty());
  }
  std::string version = sealed;
  version.replace(8, 4, Le32(2));
  WriteBytes(probe, version);
  EXPECT_EQ(Refused(probe, {"heslo"}), FormatMsg(WrongVersionMsg, probe));
}

TEST_F(LockedFile, WithoutTheLockServiceALockedFileIsNamedAsSuch) {
  TAppDocument document;
  AddPage(document, "p", "text");
  const std::string path = SaveLocked(document, "a.zbd");
  TAppDocument plain;
  plain.SetFileName(path);
  try {
    plain.LoadDocument();
    FAIL() << "loaded";
  } catch (const EDocumentError& e) {
    EXPECT_NE(std::string(e.what()).find("zamčený heslem"), std::string::npos) << e.what();
  }
}

}  // namespace
