// The folder import on any bytes: the input, cut at its NUL bytes, becomes index.md, a group's
// README.md and a page of it, "a/b.md". An index that starts with our export's marker is read as
// our export (its links lead to the other two files, or out of the folder); any other is a page of
// the folder. Whatever the import keeps hangs together, goes through the native format unchanged
// and, exported as Markdown and imported again, comes back exactly.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "FuzzSupport.h"
#include "interchange/Import.h"
#include "interchange/MarkdownExport.h"

namespace fs = std::filesystem;

namespace {

// Small enough that a round trip through files stays quick.
constexpr std::int32_t MaxRoundTripItems = 64;

std::int32_t Items(const TAppDocument& document) {
  std::int32_t n = document.Groups().Count();
  for (std::int32_t g = 0; g < document.Groups().Count(); ++g)
    n += document.Groups().Items(g)->Pages().Count();
  return n;
}

void Write(const fs::path& path, std::string_view bytes) {
  WriteFuzzFile(path.string(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view parts[3];
  for (std::string_view& part : parts) {
    const std::size_t cut = input.find('\0');
    part = input.substr(0, cut);
    input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  }

  const fs::path root = TFuzzFolder::Path("notes");
  const fs::path again = TFuzzFolder::Path("again");
  std::error_code ignored;
  fs::remove_all(root, ignored);
  fs::remove_all(again, ignored);
  fs::create_directories(root / "a");
  Write(root / "index.md", parts[0]);
  Write(root / "a" / "README.md", parts[1]);
  Write(root / "a" / "b.md", parts[2]);

  TAppDocument document;
  TImportReport report;
  TOutlineBuilder builder(document, report);
  builder.DefaultGroupName = "notes";
  // A folder import says what it could not read in its report; anything it raises escapes and
  // is a fault.
  ImportFolder(root.string(), builder);
  CheckDocumentConsistent(document);
  FUZZ_CHECK(report.Notes.size() <= TImportReport::MaxNotes);
  FUZZ_CHECK(report.LostCharacters >= 0);
  if (document.Groups().Count() == 0) return 0;

  if (Items(document) <= MaxRoundTripItems) {
    ExportMarkdown(document, again.string(), "fuzz");
    TAppDocument back;
    TImportReport backReport;
    TOutlineBuilder backBuilder(back, backReport);
    ImportFolder(again.string(), backBuilder);
    FUZZ_CHECK(backReport.Notes.empty() && backReport.LostCharacters == 0);
    CheckSameContent(document, back, false);
  }
  CheckSavedAndReadBack(document, "markdown.zbd", false);
  return 0;
}
