// zabo-doc: prints a document as JSON, converts between the document formats and writes the
// starting content of a new document. It goes through the application document's own load and
// save, so a file's kind follows the same extension rules as in the editor.
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AppDocument.h"
#include "DocJson.h"
#ifdef ZABO_DOC_PRINT
#include "DocPrint.h"
#endif

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

constexpr const char* Usage =
    "Usage:\n"
    "  zabo-doc dump FILE [--partial]   print the document as JSON\n"
    "  zabo-doc convert IN OUT          load IN and save it as OUT\n"
    "  zabo-doc new OUT                 save the content of a new document as OUT\n"
#ifdef ZABO_DOC_PRINT
    "  zabo-doc print FILE OUT.pdf [--active] [--copies N] [--margins T,B,L,R]\n"
    "                                   print the document into a PDF file (margins in mm,\n"
    "                                   0..50, default 20; copies 1..100)\n"
#endif
    "  zabo-doc --help                  show this text\n"
    "\n"
    "The kind of a file follows its extension: .cvd and .txt as such, anything else is a\n"
    "Zabo document. With --partial, dump also prints what was read before a failure.\n"
    "Exit codes: 0 done, 1 the document could not be read or written, 2 wrong usage.\n";

int Fail(const std::exception& e) {
  std::cerr << e.what() << '\n';
  return ExitFailure;
}

int UsageError() {
  std::cerr << Usage;
  return ExitUsage;
}

// The tool's one document. It is never freed: at exit the system takes the memory back at once,
// where freeing a large notebook page by page would cost about as much as reading it.
TAppDocument& Document() {
  static TAppDocument* document = new TAppDocument;
  return *document;
}

// Reading, printing and writing out may each fail; the first failure is the one told. Output
// that did not all reach its file is a failure too.
int Dump(const std::string& fileName, bool partial) {
  TAppDocument& document = Document();
  document.SetFileName(fileName);
  std::optional<std::string> failure;
  try {
    document.LoadDocument();
  } catch (const std::exception& e) {
    if (!partial) return Fail(e);
    failure = e.what();
  }
  try {
    PrintDocumentJson(document, stdout);
  } catch (const std::exception& e) {
    if (!failure) failure = e.what();
  }
  if (!failure) return ExitOk;
  std::cerr << *failure << '\n';
  return ExitFailure;
}

// Runs a step of the document; its failure is reported with the document's own message.
template <class Step>
int Run(Step step) {
  try {
    step();
  } catch (const std::exception& e) {
    return Fail(e);
  }
  return ExitOk;
}

int Convert(const std::string& in, const std::string& out) {
  TAppDocument& document = Document();
  return Run([&] {
    document.SetFileName(in);
    document.LoadDocument();
    document.SetFileName(out);
    document.SaveDocument();
  });
}

int New(const std::string& out) {
  TAppDocument& document = Document();
  return Run([&] {
    document.SetFileName(UntitledFileName);
    document.NewDocument();
    document.SetFileName(out);
    document.SaveDocument();
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << Usage;
      return ExitOk;
    }
  }
  if (args.empty()) return UsageError();
  const std::string& command = args[0];
  if (command == "dump" && args.size() == 2 && args[1] != "--partial") return Dump(args[1], false);
  if (command == "dump" && args.size() == 3) {
    if (args[2] == "--partial") return Dump(args[1], true);
    if (args[1] == "--partial") return Dump(args[2], true);
    return UsageError();
  }
  if (command == "convert" && args.size() == 3) return Convert(args[1], args[2]);
  if (command == "new" && args.size() == 2) return New(args[1]);
#ifdef ZABO_DOC_PRINT
  if (command == "print") {
    const int code = PrintToPdf(argc, argv, args, Document());
    return code < 0 ? UsageError() : code;
  }
#endif
  return UsageError();
}
