#include "DocJson.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "core/AppDocument.h"
#include "core/BinaryFile.h"
#include "core/Cp1250.h"

namespace {

using Json = nlohmann::ordered_json;

// Places JSON items into a text in the layout of the library's dump(2). Keys and values are
// serialized by the library; the writer only places them. One serializer and one scratch value
// serve every item, so printing a text costs its conversion and escaping, not allocations.
class TJsonWriter {
 public:
  // `open`: for each container the text continues inside, whether it already has an item.
  explicit TJsonWriter(std::string& out, std::vector<bool> open = {})
      : FOut(out), FHasItems(std::move(open)) {}
  TJsonWriter(const TJsonWriter&) = delete;
  TJsonWriter& operator=(const TJsonWriter&) = delete;

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // Starts the next member of the open object; its value follows.
  void Key(std::string_view key) {
    NextItem();
    FScratchText.assign(key);
    FSerializer.dump(FScratch, false, false, 0);
    FOut += ": ";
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
  // Items of the innermost container were placed by another writer.
  void ItemsPlacedElsewhere() { FHasItems.back() = true; }

 private:
  // A member's value stays on its key's line; any other item starts a line of its own.
  void NextItem() {
    if (FAfterKey) {
      FAfterKey = false;
      return;
    }
    if (FHasItems.empty()) return;
    FOut += FHasItems.back() ? ",\n" : "\n";
    FHasItems.back() = true;
    FOut.append(2 * FHasItems.size(), ' ');
  }
  void Open(char bracket) {
    NextItem();
    FOut += bracket;
    FHasItems.push_back(false);
  }
  // An empty container closes on its own line, as "[]" or "{}".
  void Close(char bracket) {
    const bool hadItems = FHasItems.back();
    FHasItems.pop_back();
    if (hadItems) {
      FOut += '\n';
      FOut.append(2 * FHasItems.size(), ' ');
    }
    FOut += bracket;
  }

  std::string& FOut;
  // The library's own serializer, the one behind dump(), appending to FOut.
  nlohmann::detail::serializer<Json> FSerializer{nlohmann::detail::output_adapter<char>(FOut), ' '};
  Json FScratch = std::string();
  std::string& FScratchText = FScratch.get_ref<std::string&>();
  std::vector<bool> FHasItems;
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

// Runs of whole groups of about this many text bytes are printed as one piece.
constexpr std::size_t RunBytes = 1 << 20;

struct TRun {
  std::int32_t First, End;
};

std::vector<TRun> SplitIntoRuns(const TZBDGroups& groups) {
  std::vector<TRun> runs;
  std::size_t bytes = 0;
  std::int32_t first = 0;
  for (std::int32_t g = 0; g < groups.Count(); ++g) {
    const TZBDGroup& group = *groups.Items(g);
    bytes += group.Name().size() + group.Text().size();
    for (std::int32_t p = 0; p < group.Pages().Count(); ++p)
      bytes += group.Pages().Items(p)->Name().size() + group.Pages().Items(p)->Text().size();
    if (bytes >= RunBytes || g + 1 == groups.Count()) {
      runs.push_back({first, g + 1});
      first = g + 1;
      bytes = 0;
    }
  }
  return runs;
}

// Prints runs on worker threads, no more than a few runs ahead of the one being written out, and
// hands them over in order.
class TRunPrinter {
 public:
  TRunPrinter(const TZBDGroups& groups, std::vector<TRun> runs)
      : FGroups(groups), FRuns(std::move(runs)), FPrinted(FRuns.size()) {}

  // Calls `write` with each run's text in order; a worker's failure, or the write's, is thrown
  // here once every worker has ended. Workers the system refuses to start are done without: with
  // none at all, the calling thread prints each run itself.
  template <class Write>
  void Run(Write write) {
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    FAhead = 2 * workers;
    std::vector<std::thread> threads;
    threads.reserve(workers);
    try {
      for (unsigned i = 0; i < workers; ++i) threads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // too few threads allowed: go on with those that started
    }
    std::exception_ptr failure;
    try {
      for (std::size_t next = 0; next < FRuns.size(); ++next)
        write(threads.empty() ? Print(FRuns[next]) : Take(next));
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(FMutex);
      FStop = true;
    }
    FChanged.notify_all();
    for (std::thread& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
  }

 private:
  // The text a worker printed for run `next`, once it is there.
  std::string Take(std::size_t next) {
    std::string text;
    {
      std::unique_lock lock(FMutex);
      FChanged.wait(lock, [&] { return FPrinted[next] || FFailure; });
      if (FFailure) std::rethrow_exception(FFailure);
      text = std::move(*FPrinted[next]);
      FPrinted[next].reset();
      FWritten = next + 1;
    }
    FChanged.notify_all();
    return text;
  }

  void Work() {
    for (;;) {
      std::size_t run;
      {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [&] { return FStop || FNext >= FRuns.size() || FNext < FWritten + FAhead; });
        if (FStop || FNext >= FRuns.size()) return;
        run = FNext++;
      }
      std::optional<std::string> text;
      try {
        text = Print(FRuns[run]);
      } catch (...) {
        std::lock_guard lock(FMutex);
        if (!FFailure) FFailure = std::current_exception();
      }
      {
        std::lock_guard lock(FMutex);
        FPrinted[run] = std::move(text);
      }
      FChanged.notify_all();
    }
  }

  // Inside the document object and its groups array: the run's first group follows others
  // unless it is the first of all.
  std::string Print(const TRun& run) const {
    std::string text;
    TJsonWriter out(text, {true, run.First > 0});
    for (std::int32_t g = run.First; g < run.End; ++g) WriteGroup(out, *FGroups.Items(g));
    return text;
  }

  const TZBDGroups& FGroups;
  const std::vector<TRun> FRuns;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<std::optional<std::string>> FPrinted;
  std::size_t FNext = 0;     // the next run a worker takes
  std::size_t FWritten = 0;  // runs handed out for writing
  std::size_t FAhead = 2;
  bool FStop = false;
  std::exception_ptr FFailure;
};

// The system's reason for the failed write, in the class library's words.
[[noreturn]] void ThrowWriteError(std::FILE* out) {
  const int error = errno;
  std::clearerr(out);
  throw InOutErrorFromErrno(error != 0 ? error : EIO);
}

}  // namespace

void PrintDocumentJson(const TAppDocument& document, std::FILE* out) {
  auto write = [out](const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) ThrowWriteError(out);
  };
  std::string text;
  TJsonWriter json(text);
  json.BeginObject();
  json.Member("activeGroup", document.ActiveGroup());
  json.Member("activePage", document.ActivePage());
  json.Key("groups");
  json.BeginArray();
  write(text);
  text.clear();
  if (document.Groups().Count() > 0) {
    TRunPrinter(document.Groups(), SplitIntoRuns(document.Groups())).Run(write);
    json.ItemsPlacedElsewhere();
  }
  json.EndArray();
  json.EndObject();
  text += '\n';
  write(text);
  // What the stream still holds must reach its file too: a full disk often shows only here.
  if (std::fflush(out) != 0) ThrowWriteError(out);
}
