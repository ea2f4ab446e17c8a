// zabo-doc: prints a document as JSON, converts between the document formats and writes the
// starting content of a new document. It goes through the application document's own load and
// save, so a file's kind follows the same extension rules as in the editor.
#include <cstdio>
#include <exception>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/AppDocument.h"
#include "core/Cp1250.h"
#ifdef ZABO_DOC_PRINT
#include "DocPrint.h"
#endif

namespace {

using Json = nlohmann::ordered_json;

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

// Prints JSON as it goes, in the layout of the library's dump(2), so that a large document is
// printed without first building its whole tree and text. Keys and values are serialized by
// the library; the writer only places them. One serializer and one scratch value serve every
// item, so printing a text costs its conversion and escaping, not a round of allocations.
class TJsonWriter {
 public:
  explicit TJsonWriter(std::FILE* out) : FOut(out) {}
  TJsonWriter(const TJsonWriter&) = delete;
  TJsonWriter& operator=(const TJsonWriter&) = delete;
  ~TJsonWriter() { Flush(); }

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // Starts the next member of the open object; its value follows.
  void Key(std::string_view key) {
    NextItem();
    FScratchText.assign(key);
    FSerializer.dump(FScratch, false, false, 0);
    FBuffer += ": ";
    FAfterKey = true;
  }
  void Value(const Json& value) {
    NextItem();
    FSerializer.dump(value, false, false, 0);
  }
  // A document text, given in code page 1250, printed as a JSON string.
  void TextValue(std::string_view cp1250) {
    NextItem();
    AssignCp1250AsUtf8(FScratchText, cp1250);
    FSerializer.dump(FScratch, false, false, 0);
  }
  void Member(std::string_view key, const Json& value) {
    Key(key);
    Value(value);
  }
  void TextMember(std::string_view key, std::string_view cp1250) {
    Key(key);
    TextValue(cp1250);
  }
  void EndLine() {
    FBuffer += '\n';
    Flush();
  }

 private:
  static constexpr std::size_t FlushSize = 1 << 20;

  // A member's value stays on its key's line; any other item starts a line of its own.
  void NextItem() {
    if (FAfterKey) {
      FAfterKey = false;
      return;
    }
    if (FHasItems.empty()) return;
    FBuffer += FHasItems.back() ? ",\n" : "\n";
    FHasItems.back() = true;
    FBuffer.append(2 * FHasItems.size(), ' ');
  }
  void Open(char bracket) {
    NextItem();
    FBuffer += bracket;
    FHasItems.push_back(false);
  }
  // An empty container closes on its own line, as "[]" or "{}".
  void Close(char bracket) {
    const bool hadItems = FHasItems.back();
    FHasItems.pop_back();
    if (hadItems) {
      FBuffer += '\n';
      FBuffer.append(2 * FHasItems.size(), ' ');
    }
    FBuffer += bracket;
    if (FBuffer.size() >= FlushSize) Flush();
  }
  void Flush() {
    std::fwrite(FBuffer.data(), 1, FBuffer.size(), FOut);
    FBuffer.clear();
  }

  std::FILE* FOut;
  std::string FBuffer;
  // Appends to FBuffer. The serializer is the library's own, the one behind dump().
  nlohmann::detail::serializer<Json> FSerializer{nlohmann::detail::output_adapter<char>(FBuffer), ' '};
  Json FScratch = std::string();
  std::string& FScratchText = FScratch.get_ref<std::string&>();
  std::vector<bool> FHasItems;  // per open container: whether it has an item yet
  bool FAfterKey = false;
};

void WritePage(TJsonWriter& out, const TZBDPage& page) {
  out.BeginObject();
  out.TextMember("name", page.Name());
  out.TextMember("text", page.Text());
  out.Member("selStart", page.SelStart());
  out.Member("selLength", page.SelLength());
  out.EndObject();
}

void WriteGroup(TJsonWriter& out, const TZBDGroup& group) {
  out.BeginObject();
  out.TextMember("name", group.Name());
  out.Member("expanded", group.Expanded());
  out.Member("tag", group.Tag());
  out.TextMember("text", group.Text());
  out.Member("selStart", group.SelStart());
  out.Member("selLength", group.SelLength());
  out.Key("pages");
  out.BeginArray();
  for (std::int32_t p = 0; p < group.Pages().Count(); ++p) WritePage(out, *group.Pages().Items(p));
  out.EndArray();
  out.EndObject();
}

void PrintDocument(const TAppDocument& document) {
  TJsonWriter out(stdout);
  out.BeginObject();
  out.Member("activeGroup", document.ActiveGroup());
  out.Member("activePage", document.ActivePage());
  out.Key("groups");
  out.BeginArray();
  for (std::int32_t g = 0; g < document.Groups().Count(); ++g)
    WriteGroup(out, *document.Groups().Items(g));
  out.EndArray();
  out.EndObject();
  out.EndLine();
}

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

int Dump(const std::string& fileName, bool partial) {
  TAppDocument& document = Document();
  document.SetFileName(fileName);
  try {
    document.LoadDocument();
  } catch (const std::exception& e) {
    if (partial) PrintDocument(document);
    return Fail(e);
  }
  PrintDocument(document);
  return ExitOk;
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
