// A folder as groups and pages: our own Markdown export by its index, any other folder by its
// subfolders and its ".md" and ".txt" files.
#include <cmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "Import.h"
#include "InterchangeText.h"
#include "MarkdownExport.h"
#include "SourceFiles.h"
#include "core/ZBDocumentObjects.h"

namespace fs = std::filesystem;

namespace {

// Folders nested deeper than this are left out: a real tree of notes never is, and a
// deeper one would only make titles without end.
constexpr int MaxFolderDepth = 32;
// Longest group title made of folder names.
constexpr std::size_t MaxTitleBytes = 4096;

struct TCmarkDeleter {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};
using TCmarkTree = std::unique_ptr<cmark_node, TCmarkDeleter>;

TCmarkTree ParseMarkdown(std::string_view utf8) {
  return TCmarkTree(cmark_parse_document(utf8.data(), utf8.size(), CMARK_OPT_DEFAULT));
}

// The characters of an inline run as a reader sees them (entities and escapes resolved).
std::string InlineText(cmark_node* node) {
  std::string text;
  cmark_iter* iter = cmark_iter_new(node);
  for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    if (event != CMARK_EVENT_ENTER) continue;
    cmark_node* current = cmark_iter_get_node(iter);
    switch (cmark_node_get_type(current)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
      case CMARK_NODE_HTML_INLINE:
        if (const char* literal = cmark_node_get_literal(current)) text += literal;
        break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        text += ' ';
        break;
      default:
        break;
    }
  }
  cmark_iter_free(iter);
  return text;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string ReadOrNote(const fs::path& path, TOutlineBuilder& builder, bool& ok) {
  try {
    ok = true;
    return TextFileToUtf8(ReadSourceFile(path.string()));
  } catch (const EInterchangeError& e) {
    builder.Report().AddNote(e.what());
    ok = false;
    return {};
  }
}

// ---- Our own export ----

// A link destination of the index as a path inside the export, or nothing when it would lead
// out of it.
std::optional<fs::path> InsideExport(const fs::path& root, const char* url) {
  if (!url) return std::nullopt;
  const fs::path relative = fs::path(DecodeLinkDestination(url)).lexically_normal();
  if (relative.empty() || relative.is_absolute() || *relative.begin() == "..")
    return std::nullopt;
  return root / relative;
}

// The first link of a parsed piece of Markdown.
cmark_node* FirstLink(cmark_node* root) {
  cmark_node* link = nullptr;
  cmark_iter* iter = cmark_iter_new(root);
  for (cmark_event_type event; !link && (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter);
    if (event == CMARK_EVENT_ENTER && cmark_node_get_type(node) == CMARK_NODE_LINK) link = node;
  }
  cmark_iter_free(iter);
  return link;
}

// The index has one entry a line: "- [group](folder/)" or "  - [page](folder/file.md)"; a name
// that holds a line break has it written as a character reference. Each line is parsed on its
// own, so memory stays that of one entry however long the index is.
class TOurExport {
 public:
  TOurExport(const fs::path& root, TOutlineBuilder& builder) : FRoot(root), FBuilder(builder) {}
  void Entry(std::string_view line);

 private:
  const fs::path& FRoot;
  TOutlineBuilder& FBuilder;
  TZBDGroup* FGroup = nullptr;
  // The notebook took no more: the rest of the index is passed over.
  bool FFull = false;
};

void TOurExport::Entry(std::string_view line) {
  const bool isGroup = line.starts_with("- ");
  if (FFull || (!isGroup && !line.starts_with("  - "))) return;
  TCmarkTree entry = ParseMarkdown(line);
  cmark_node* link = FirstLink(entry.get());
  if (!link) return;
  const std::string name = InlineText(link);
  std::optional<fs::path> target = InsideExport(FRoot, cmark_node_get_url(link));
  if (isGroup) {
    FGroup = FBuilder.AddGroup(name);
    FFull = !FGroup;
    if (FGroup && target && target->filename() == "README.md") {
      bool ok;
      FBuilder.SetText(*FGroup, ReadOrNote(*target, FBuilder, ok));
    }
    return;
  }
  if (!FGroup) return;
  TZBDPage* page = FBuilder.AddPage(name);
  FFull = !page;
  if (!page) return;
  if (!target) {
    FBuilder.Report().AddNote("Odkaz na stránku \"" + name +
                              "\" vede mimo složku; její text nebyl načten.");
    return;
  }
  bool ok;
  FBuilder.SetText(*page, ReadOrNote(*target, FBuilder, ok));
}

// Reads the index of our export line by line, never whole (it grows with the notebook): the first
// reading finds its encoding and whether it is ours at all, the second takes the entries. False
// when it is not ours, or was not to be read (with a note).
bool ImportOurExport(const fs::path& root, TOutlineBuilder& builder) {
  const std::string path = (root / "index.md").string();
  // Past the first reading; a failure of the second (the file changed in between) keeps what it
  // took rather than adding the folder's files beside it.
  bool taking = false;
  // The export's own line breaks hold only while its entries are taken.
  struct TBreaksRestored {
    TOutlineBuilder& Builder;
    ~TBreaksRestored() { Builder.NameBreaks = Builder.TextBreaks = TLineBreaks::CrLfOrLf; }
  } restored{builder};
  try {
    TTextFileForm form;
    bool first = true;
    bool ours = false;
    bool crLf = false;
    std::string scratch;
    ForEachSourceLine(path, [&](std::string_view line) {
      form.See(line);
      if (first) {
        ours = form.Utf8(line, true, scratch).starts_with(ExportMarker);
        crLf = line.ends_with('\r');
      }
      first = false;
    });
    if (!ours) return false;
    TOurExport entries(root, builder);
    taking = true;
    // The names' line breaks and CRs are character references, which nothing rewrites. The
    // files break lines with LF and keep a text's lone CR, unless a tool turned every LF into
    // CR LF (as git does on Windows), which shows in the index's own lines.
    builder.NameBreaks = TLineBreaks::LfOnly;
    builder.TextBreaks = crLf ? TLineBreaks::CrLfOrLf : TLineBreaks::LfOnly;
    first = true;
    ForEachSourceLine(path, [&](std::string_view line) {
      entries.Entry(form.Utf8(line, first, scratch));
      first = false;
    });
  } catch (const EInterchangeError& e) {
    builder.Report().AddNote(e.what());
    return taking;
  }
  return true;
}

// ---- Any folder ----

struct TEntries {
  std::vector<fs::path> Files;    // ".md" and ".txt", by name
  std::vector<fs::path> Folders;  // by name
  std::optional<fs::path> Readme;
};

bool IsPageFile(const fs::path& path) {
  const std::string ext = Lower(path.extension().string());
  return ext == ".md" || ext == ".txt" || ext == ".markdown";
}

TEntries ListFolder(const fs::path& folder, TOutlineBuilder& builder) {
  TEntries entries;
  std::error_code error;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  if (error) {
    builder.Report().AddNote("Složku " + folder.string() + " nelze přečíst: " + error.message());
    return entries;
  }
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) {
      builder.Report().AddNote("Složku " + folder.string() + " nelze přečíst celou: " +
                               error.message());
      break;
    }
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    // Hidden entries are a program's (".git"), not notes.
    if (name.empty() || name[0] == '.') continue;
    std::error_code statError;
    const fs::file_status own = it->symlink_status(statError);
    if (fs::is_directory(own)) {
      entries.Folders.push_back(path);
    } else if (IsPageFile(path)) {
      if (fs::is_symlink(own) && fs::is_directory(fs::status(path, statError))) {
        // Followed, a link to a folder can lead back into the tree and never end.
        builder.Report().AddNote("Odkaz na složku " + path.string() + " byl vynechán.");
      } else if (Lower(name) == "readme.md") {
        entries.Readme = path;
      } else {
        entries.Files.push_back(path);
      }
    } else if (fs::is_symlink(own) && fs::is_directory(fs::status(path, statError))) {
      builder.Report().AddNote("Odkaz na složku " + path.string() + " byl vynechán.");
    }
  }
  std::sort(entries.Files.begin(), entries.Files.end());
  std::sort(entries.Folders.begin(), entries.Folders.end());
  return entries;
}

// A leading heading of a Markdown text as the page's title, the rest as its text.
void SplitHeading(const std::string& text, std::string& title, std::string& body) {
  std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return;
  start = text.rfind('\n', start);
  start = start == std::string::npos ? 0 : start + 1;
  // The heading is in the first paragraph; only that much is parsed.
  std::size_t end = text.find("\n\n", start);
  std::size_t endCr = text.find("\n\r\n", start);
  end = std::min(end, endCr);
  if (end == std::string::npos) end = text.size();
  const std::string_view first = std::string_view(text).substr(start, end - start);
  TCmarkTree tree = ParseMarkdown(first);
  cmark_node* node = cmark_node_first_child(tree.get());
  if (!node || cmark_node_get_type(node) != CMARK_NODE_HEADING) return;
  title = InlineText(node);
  // The text goes on after the heading's last line: the first line for "# Title", the line of
  // "=" or "-" under it for the underlined form.
  auto lineEnd = [&](std::size_t from) {
    const std::size_t lf = text.find('\n', from);
    return lf == std::string::npos ? text.size() : lf + 1;
  };
  auto isUnderline = [&](std::size_t from, std::size_t to) {
    std::string_view line = std::string_view(text).substr(from, to - from);
    const std::size_t mark = line.find_first_not_of(' ');
    if (mark == std::string_view::npos || mark > 3 || (line[mark] != '=' && line[mark] != '-'))
      return false;
    const std::size_t rest = line.find_first_not_of(line[mark], mark);
    return rest == std::string_view::npos ||
           line.find_first_not_of(" \t\r\n", rest) == std::string_view::npos;
  };
  std::size_t pos = lineEnd(start);
  if (text[text.find_first_not_of(" \t", start)] != '#') {
    while (pos < text.size() && !isUnderline(pos, lineEnd(pos))) pos = lineEnd(pos);
    pos = lineEnd(pos);
  }
  while (pos < text.size()) {
    std::size_t next = text.find('\n', pos);
    if (next == std::string::npos || text.find_first_not_of(" \t\r", pos) < next) break;
    pos = next + 1;
  }
  body = text.substr(std::min(pos, text.size()));
}

void ImportPageFile(const fs::path& file, TOutlineBuilder& builder) {
  bool ok;
  std::string body = ReadOrNote(file, builder, ok);
  if (!ok) return;
  std::string title = file.stem().string();
  if (Lower(file.extension().string()) != ".txt") SplitHeading(body, title, body);
  if (TZBDPage* page = builder.AddPage(title)) builder.SetText(*page, body);
}

void ImportTree(const fs::path& folder, const std::string& title, int depth,
                TOutlineBuilder& builder) {
  if (builder.Full()) return;
  TEntries entries = ListFolder(folder, builder);
  // The top folder is a group only when it holds notes of its own.
  if (depth > 0 || entries.Readme || !entries.Files.empty()) {
    TZBDGroup* group = builder.AddGroup(Utf8Prefix(title, MaxTitleBytes));
    if (!group) return;
    if (entries.Readme) {
      bool ok;
      std::string text = ReadOrNote(*entries.Readme, builder, ok);
      builder.SetText(*group, text);
    }
    for (const fs::path& file : entries.Files) {
      if (builder.Full()) return;
      ImportPageFile(file, builder);
    }
  }
  for (const fs::path& sub : entries.Folders) {
    if (depth + 1 > MaxFolderDepth) {
      builder.Report().AddNote("Složka " + sub.string() + " je zanořena příliš hluboko, byla vynechána.");
      continue;
    }
    const std::string name = sub.filename().string();
    ImportTree(sub, depth == 0 ? name : title + " / " + name, depth + 1, builder);
  }
}

}  // namespace

void ImportFolder(const std::string& folder, TOutlineBuilder& builder) {
  const fs::path root(folder);
  std::error_code error;
  if (fs::exists(root / "index.md", error) && ImportOurExport(root, builder)) return;
  ImportTree(root, builder.DefaultGroupName, 0, builder);
}
