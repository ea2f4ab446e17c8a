// zabo-doc: prints a document as JSON, converts between the document formats and writes the
// starting content of a new document. It goes through the application document's own load and
// save, so a file's kind follows the same extension rules as in the editor.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/CommandLine.h"
#include "core/AppDocument.h"
#include "DocJson.h"
#include "ToolPasswords.h"
#include "lock/DocumentLock.h"
#ifdef ZABO_DOC_PRINT
#include "DocPrint.h"
#endif
#ifdef ZABO_DOC_INTERCHANGE
#include "DocInterchange.h"
#endif

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;

constexpr const char* Usage =
    "Usage:\n"
    "  zabo-doc dump FILE [--partial]   print the document as JSON\n"
    "  zabo-doc convert IN OUT [--lock|--unlock]\n"
    "                                   load IN and save it as OUT; --lock locks OUT (.zbd)\n"
    "                                   with a new password, --unlock saves it plain\n"
    "  zabo-doc new OUT                 save the content of a new document as OUT\n"
#ifdef ZABO_DOC_PRINT
    "  zabo-doc print FILE OUT.pdf [--active] [--copies N] [--margins T,B,L,R]\n"
    "                                   print the document into a PDF file (margins in mm,\n"
    "                                   0..50, default 20; copies 1..100)\n"
#endif
#ifdef ZABO_DOC_INTERCHANGE
    "  zabo-doc export FILE OUT --format html|markdown\n"
    "                                   write the document as one web page or as a folder\n"
    "                                   of Markdown files\n"
    "  zabo-doc import IN OUT           read a folder of .md/.txt files (or a Markdown export)\n"
    "                                   or a CherryTree document (.ctd, .ctb), save it as OUT\n"
#endif
    "  zabo-doc --help                  show this text\n"
    "  zabo-doc --version               show the version\n"
    "\n"
    "The kind of a file follows its extension: .cvd and .txt as such, anything else is a\n"
    "Zabo document. With --partial, dump also prints what was read before a failure.\n"
    "A document locked with a password is read and kept locked with the password from\n"
    "--password-file FILE (its first line; for --lock also the new password), otherwise it is\n"
    "asked for on the terminal without echo (dump, convert, print).\n"
    "Options may come anywhere; after \"--\" every argument is a file, also one named like\n"
    "an option.\n"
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

enum class TLockChange { Keep, Lock, Unlock };

// A locked document stays locked with its key, unless told otherwise; only the native format
// can be locked.
int Convert(const std::string& in, const std::string& out, TLockChange change,
            TToolPasswords& passwords) {
  TAppDocument& document = Document();
  return Run([&] {
    document.SetFileName(in);
    document.LoadDocument();
    document.SetFileName(out);
    const std::string ext = ExtractFileExt(out);
    const bool native = ext != ".cvd" && ext != ".txt";
    if (change == TLockChange::Lock) {
      if (!native) throw EDocumentError("Zamknout heslem lze jen dokument Zabo (.zbd).");
      document.SetLockKey(MakeLockKey(passwords.NewPassword().View()));
    } else if (change == TLockChange::Unlock) {
      document.SetLockKey(nullptr);
    } else if (document.Locked() && !native) {
      std::cerr << FormatMsg("Soubor \"%s\" nebude zamčený heslem.", out) << '\n';
    }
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
  const TCommandLine line = ParseCommandLine(
      {argv + 1, argv + argc},
      {{"--partial"}, {"--active"}, {"--copies", true}, {"--margins", true}, {"--format", true},
       {"--password-file", true}, {"--lock"}, {"--unlock"}});
  if (const std::optional<int> exitCode = AnswerCommandLine(line, "zabo-doc", Usage, ""))
    return *exitCode;
  if (line.Operands.empty()) return UsageError();
  const std::string& command = line.Operands[0];
  const std::vector<std::string> files(line.Operands.begin() + 1, line.Operands.end());
  // Locked documents are read with the password from the file, or from the terminal.
  std::optional<std::string> passwordFile;
  std::vector<std::pair<std::string, std::string>> options;
  for (const auto& option : line.Options) {
    if (option.first == "--password-file")
      passwordFile = option.second;
    else
      options.push_back(option);
  }
  TToolPasswords passwords(passwordFile);
  TDocumentLock lock(passwords);
  Document().SetServices({.Lock = &lock});
  const bool readsDocument = command == "dump" || command == "convert" || command == "print";
  if (passwordFile && !readsDocument) return UsageError();
  // Each command takes its own options only.
  auto only = [&options](std::initializer_list<std::string_view> allowed) {
    for (const auto& option : options)
      if (std::find(allowed.begin(), allowed.end(), option.first) == allowed.end()) return false;
    return true;
  };
  if (command == "dump" && files.size() == 1 && only({"--partial"}))
    return Dump(files[0], line.Has("--partial"));
  if (command == "convert" && files.size() == 2 && only({"--lock", "--unlock"}) &&
      !(line.Has("--lock") && line.Has("--unlock")))
    return Convert(files[0], files[1],
                   line.Has("--lock")     ? TLockChange::Lock
                   : line.Has("--unlock") ? TLockChange::Unlock
                                          : TLockChange::Keep,
                   passwords);
  if (command == "new" && files.size() == 1 && only({})) return New(files[0]);
#ifdef ZABO_DOC_PRINT
  if (command == "print" && files.size() == 2 && only({"--active", "--copies", "--margins"})) {
    const int code = PrintToPdf(argv[0], files[0], files[1], options, Document());
    return code < 0 ? UsageError() : code;
  }
#endif
#ifdef ZABO_DOC_INTERCHANGE
  if ((command == "export" && only({"--format"})) || (command == "import" && only({}))) {
    std::string format;
    for (const auto& option : options) format = option.second;
    const int code = command == "export" ? ExportCommand(files, format, Document())
                                         : ImportCommand(files, Document(), argc, argv);
    return code < 0 ? UsageError() : code;
  }
#endif
  return UsageError();
}
