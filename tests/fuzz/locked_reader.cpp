// Locked notebooks: any bytes are refused with the reader's error, leaving nothing read, or open
// with the fuzzing password; what opened is sealed again and reads back the same.
#include <cstring>

#include "FuzzSupport.h"
#include "core/NativeFormat.h"
#include "lock/DocumentLock.h"

namespace {

// The seeds are locked with this password and Argon2id's smallest limits (fuzz_make_seeds); a
// file asking for more is refused before any key is derived, so an input costs microseconds.
constexpr std::string_view FuzzPassword = "fuzz";
constexpr TKdfLimits FuzzLimits{1, 8};

class TFuzzPasswords : public IPasswordSource {
 public:
  std::optional<TSecret> Password(const std::string&, bool again) override {
    if (again) return std::nullopt;
    return TSecret::CopyOf(FuzzPassword);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool cheap = (SetKdfLimitsForTests(FuzzLimits), true);
  static TFuzzPasswords passwords;
  static TDocumentLock lock(passwords);
  (void)cheap;
  const bool locked = size >= LockedMagic.size() && std::memcmp(data, LockedMagic.data(), LockedMagic.size()) == 0;
  TAppDocument document({.Lock = &lock});
  if (!LoadFuzzDocument(document, "input.zbd", data, size)) {
    if (locked) FUZZ_CHECK(document.Groups().Count() == 0 && !document.Locked());
    return 0;
  }
  FUZZ_CHECK(document.Locked() == locked);
  if (!locked) return 0;
  document.SetFileName(TFuzzFolder::Path("saved.zbd"));
  document.SaveDocument();
  TAppDocument again({.Lock = &lock});
  again.SetFileName(document.FileName());
  again.LoadDocument();
  FUZZ_CHECK(again.Locked());
  CheckSameContent(document, again, true);
  return 0;
}
