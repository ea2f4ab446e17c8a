// Shared by the fuzz targets: a private folder for the readers that take a file name, and the
// checks that hold after any load, complete or refused.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/AppDocument.h"
#include "core/RecordIO.h"

// A broken promise is a fault like a crash: the fuzzer stops on it and keeps the input.
#define FUZZ_CHECK(condition)                                                         \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

// One folder per process, made on first use and removed at exit; each input overwrites the one
// file of its name, so a long run leaves nothing behind and writes no more than one input.
class TFuzzFolder {
 public:
  static std::string Path(std::string_view name) {
    static TFuzzFolder folder;
    return (folder.FRoot / name).string();
  }
  ~TFuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FRoot, ignored);
  }

 private:
  TFuzzFolder() {
    // Memory-backed when the system has it: the readers then cost no disk writes.
    std::error_code error;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, error) || ::access(base.c_str(), W_OK) != 0)
      base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "zabo-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    FRoot = pattern;
  }
  std::filesystem::path FRoot;
};

inline void WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(std::fclose(file) == 0);
}

// Whatever a reader left in the document hangs together: every item knows its place, and the
// active item is one that exists or none.
inline void CheckDocumentConsistent(const TAppDocument& document) {
  const TZBDGroups& groups = document.Groups();
  for (std::int32_t g = 0; g < groups.Count(); ++g) {
    const TZBDGroup& group = *groups.Items(g);
    FUZZ_CHECK(group.Index() == g);
    for (std::int32_t p = 0; p < group.Pages().Count(); ++p)
      FUZZ_CHECK(group.Pages().Items(p)->Index() == p);
  }
  const std::int32_t active = document.ActiveGroup();
  FUZZ_CHECK(active >= -1 && active < groups.Count());
  const std::int32_t page = document.ActivePage();
  FUZZ_CHECK(page == -1 || (active >= 0 && page >= 0 && page < groups.Items(active)->Pages().Count()));
}

// Loads the bytes as a file of that name. A refusal is the program's own error (the window shows
// it as a message); any other exception escapes and is a fault. True when the file was read.
inline bool LoadFuzzDocument(TAppDocument& document, const std::string& name, const std::uint8_t* data,
                             std::size_t size) {
  const std::string path = TFuzzFolder::Path(name);
  WriteFuzzFile(path, data, size);
  document.SetFileName(path);
  bool loaded = true;
  try {
    document.LoadDocument();
  } catch (const Exception&) {
    loaded = false;
  }
  CheckDocumentConsistent(document);
  return loaded;
}

// The content of two documents, field by field; `full` adds what only the native format keeps.
// b's names are a's cut to nameLimit bytes (a format that keeps only so much of a name).
inline void CheckSameContent(const TAppDocument& a, const TAppDocument& b, bool full,
                             std::size_t nameLimit = std::string::npos) {
  auto cut = [nameLimit](const std::string& name) { return name.substr(0, nameLimit); };
  FUZZ_CHECK(a.Groups().Count() == b.Groups().Count());
  for (std::int32_t g = 0; g < a.Groups().Count(); ++g) {
    const TZBDGroup& x = *a.Groups().Items(g);
    const TZBDGroup& y = *b.Groups().Items(g);
    FUZZ_CHECK(cut(x.Name()) == y.Name() && x.Text() == y.Text());
    FUZZ_CHECK(x.Pages().Count() == y.Pages().Count());
    if (full) {
      FUZZ_CHECK(x.Expanded() == y.Expanded() && x.Tag() == y.Tag());
      FUZZ_CHECK(x.SelStart() == y.SelStart() && x.SelLength() == y.SelLength());
    }
    for (std::int32_t p = 0; p < x.Pages().Count(); ++p) {
      const TZBDPage& s = *x.Pages().Items(p);
      const TZBDPage& t = *y.Pages().Items(p);
      FUZZ_CHECK(cut(s.Name()) == t.Name() && s.Text() == t.Text());
      if (full) FUZZ_CHECK(s.SelStart() == t.SelStart() && s.SelLength() == t.SelLength());
    }
  }
  if (full) FUZZ_CHECK(a.ActiveGroup() == b.ActiveGroup() && a.ActivePage() == b.ActivePage());
}

// What was read is saved in the format the name's extension gives and read again: nothing
// changes on the way, but for the native format's names, which keep their first 255 bytes.
inline void CheckSavedAndReadBack(TAppDocument& document, const std::string& name, bool full) {
  document.SetFileName(TFuzzFolder::Path(name));
  document.SaveDocument();
  TAppDocument again;
  again.SetFileName(document.FileName());
  again.LoadDocument();
  CheckSameContent(document, again, full,
                   name.ends_with(".zbd") ? MaxRecordNameLength : std::string::npos);
}
