#include "HtmlExport.h"

#include <array>
#include <cstring>

#include "InterchangeText.h"
#include "OutputFile.h"
#include "core/AppDocument.h"

namespace {

// The folder colours of the tree, darkened enough to read as text: yellow, red, green, blue,
// violet, cyan.
constexpr std::array<const char*, 6> TagColors = {"#9a6f00", "#aa1e1e", "#287828",
                                                  "#1e46aa", "#6e2896", "#00808c"};

constexpr const char* Style =
    "body{font-family:Tahoma,Verdana,sans-serif;max-width:52em;margin:1em auto;padding:0 1em;"
    "color:#111;background:#fff}"
    "nav ul{list-style:none;padding-left:1.2em}nav>ul{padding-left:0}"
    "h2{border-bottom:1px solid #999;margin-top:2em}h3{margin-top:1.5em}"
    ".text{white-space:pre-wrap;overflow-wrap:anywhere;font-family:inherit;margin:.5em 0}"
    "a{color:#1e46aa}"
    "@media print{nav{page-break-after:always}section{page-break-before:always}"
    "article{page-break-inside:avoid}body{max-width:none;margin:0}a{color:inherit}}";

constexpr std::size_t FlushSize = 1 << 20;

// The page, gathered in pieces of about a megabyte.
class THtmlWriter {
 public:
  explicit THtmlWriter(const std::string& path) : FFile(path) { FBuffer.reserve(FlushSize + 4096); }
  std::string& Out() { return FBuffer; }
  void MaybeFlush() {
    if (FBuffer.size() >= FlushSize) Flush();
  }
  void Commit() {
    Flush();
    FFile.Commit();
  }

 private:
  void Flush() {
    FFile.Write(FBuffer);
    FBuffer.clear();
  }
  TOutputFile FFile;
  std::string FBuffer;
};

// What a byte of UTF-8 text is to the page, as bits.
enum : unsigned char {
  // Escaped or replaced (a lead byte 0xC2 only before a C1 control).
  NeedsAttention = 1,
  // A first letter of LinkPrefixes, in either case.
  MayStartLink = 2,
  // Neither a letter, a digit nor a dot, so an address may start after it. ASCII only, so the page
  // does not depend on the locale. Four times MayStartLink, so a shift turns one into the other.
  LinkMayFollow = 8,
};

constexpr std::array<unsigned char, 256> MakeByteClass() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    const bool inWord = letter || (c >= '0' && c <= '9') || c == '.';
    if (!inWord) table[c] |= LinkMayFollow;
    if (c < 0x20 && c != '\n' && c != '\t') table[c] |= NeedsAttention;
  }
  for (unsigned char c : {'&', '<', '>', '"', '\'', '\x7F', '\xC2'}) table[c] |= NeedsAttention;
  for (unsigned char c : std::string_view("hwfmntgHWFMNTG")) table[c] |= MayStartLink;
  return table;
}
constexpr auto ByteClass = MakeByteClass();

// Puts out what s[i] (a byte that needs attention) stands for and returns the number of bytes it
// took, or 0 when it goes out as it is after all (0xC2 that leads another character).
std::size_t AppendEscape(std::string& out, std::string_view s, std::size_t i) {
  switch (s[i]) {
    case '&': out += "&amp;"; return 1;
    case '<': out += "&lt;"; return 1;
    case '>': out += "&gt;"; return 1;
    case '"': out += "&quot;"; return 1;
    case '\'': out += "&#39;"; return 1;
    case '\r': out += '\n'; return 1;
    case '\xC2':
      // A C1 control (the bytes code page 1250 leaves undefined).
      if (i + 1 == s.size() || static_cast<unsigned char>(s[i + 1]) < 0x80 ||
          static_cast<unsigned char>(s[i + 1]) > 0x9F)
        return 0;
      out += "\xEF\xBF\xBD";
      return 2;
    default: out += "\xEF\xBF\xBD"; return 1;
  }
}

// UTF-8 text escaped for HTML and XML alike. Control characters no page may hold become U+FFFD;
// every line break becomes LF (the text keeps its breaks through white-space:pre-wrap).
void AppendEscaped(std::string& out, std::string_view s) {
  // The bytes between two that need attention go out in one piece.
  std::size_t done = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!(ByteClass[static_cast<unsigned char>(s[i])] & NeedsAttention)) continue;
    out.append(s.data() + done, i - done);
    const std::size_t taken = AppendEscape(out, s, i);
    if (taken == 0) {
      done = i;
      continue;
    }
    i += taken - 1;
    done = i + 1;
  }
  out.append(s.data() + done, s.size() - done);
}

constexpr std::array<std::string_view, 10> LinkPrefixes = {
    "http://", "https://", "ftp://", "mailto:", "news:", "telnet:", "file:", "gopher:",
    "www.",    "ftp."};

bool IsLinkByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u > 0x20 && u != 0x7F && std::strchr("<>\"'`{}|\\^", c) == nullptr;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if ((s[i] | 0x20) != prefix[i] && s[i] != prefix[i]) return false;
  return true;
}

// The length of a web address starting at s[0], or 0.
std::size_t LinkLength(std::string_view s) {
  for (std::string_view prefix : LinkPrefixes) {
    if (!StartsWithNoCase(s, prefix)) continue;
    std::size_t n = 0;
    while (n < s.size() && IsLinkByte(s[n])) ++n;
    // Punctuation after an address belongs to the sentence.
    while (n > prefix.size() && std::strchr(".,;:!?)]", s[n - 1]) != nullptr) --n;
    return n > prefix.size() ? n : 0;
  }
  return 0;
}

// The first byte from i on that needs attention or may start an address; before is the class of
// the byte before i, and becomes that of the byte before the one found. A loop of its own, so the
// scan keeps everything in registers.
std::size_t NextToLookAt(const unsigned char* u, std::size_t i, std::size_t size,
                         unsigned char& before) {
  unsigned char last = before;
  for (; i < size; ++i) {
    const unsigned char now = ByteClass[u[i]];
    if (now & (NeedsAttention | ((last >> 2) & MayStartLink))) break;
    last = now;
  }
  before = last;
  return i;
}

// A text with its web addresses as links, escaped in the same pass.
void AppendText(std::string& out, std::string_view utf8) {
  const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  std::size_t done = 0;
  std::size_t i = 0;
  // As if a blank stood before the text.
  unsigned char before = LinkMayFollow;
  while ((i = NextToLookAt(u, i, size, before)) < size) {
    if (ByteClass[u[i]] & NeedsAttention) {
      out.append(utf8.data() + done, i - done);
      const std::size_t taken = AppendEscape(out, utf8, i);
      done = i + taken;
      i += taken == 0 ? 1 : taken;
      before = ByteClass[u[i - 1]];
      continue;
    }
    const std::size_t n = LinkLength(utf8.substr(i));
    if (n == 0) {
      before = ByteClass[u[i++]];
      continue;
    }
    out.append(utf8.data() + done, i - done);
    std::string_view link = utf8.substr(i, n);
    out += "<a href=\"";
    if (StartsWithNoCase(link, "www.")) out += "http://";
    if (StartsWithNoCase(link, "ftp.")) out += "ftp://";
    AppendEscaped(out, link);
    out += "\">";
    AppendEscaped(out, link);
    out += "</a>";
    i += n;
    done = i;
    before = ByteClass[u[i - 1]];
  }
  out.append(utf8.data() + done, size - done);
}

void AppendName(std::string& out, std::string& scratch, const std::string& cp1250) {
  AssignModelAsUtf8Lf(scratch, cp1250);
  AppendEscaped(out, scratch);
}

// A group's or page's text, when it has one.
void AppendTextBlock(std::string& out, std::string& scratch, const std::string& cp1250) {
  if (cp1250.empty()) return;
  out += "<div class=\"text\">";
  AssignModelAsUtf8Lf(scratch, cp1250);
  AppendText(out, scratch);
  out += "</div>\n";
}

std::string GroupId(std::int32_t g) { return "s" + std::to_string(g + 1); }
std::string PageId(std::int32_t g, std::int32_t p) {
  return GroupId(g) + "-" + std::to_string(p + 1);
}

}  // namespace

void ExportHtml(const TAppDocument& document, const std::string& path, const std::string& title) {
  THtmlWriter writer(path);
  std::string& out = writer.Out();
  std::string scratch;
  const TZBDGroups& groups = document.Groups();

  out += "<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\"/>\n"
         "<meta name=\"generator\" content=\"Zabo\"/>\n<title>";
  AppendEscaped(out, title);
  out += "</title>\n<style>";
  out += Style;
  out += "</style>\n</head>\n<body>\n<h1>";
  AppendEscaped(out, title);
  out += "</h1>\n";

  if (groups.Count() > 0) {
    out += "<nav>\n<h2>Obsah</h2>\n<ul>\n";
    for (std::int32_t g = 0; g < groups.Count(); ++g) {
      const TZBDGroup& group = *groups.Items(g);
      out += "<li><a href=\"#" + GroupId(g) + "\">";
      AppendName(out, scratch, group.Name());
      out += "</a>";
      if (group.Pages().Count() > 0) {
        out += "\n<ul>\n";
        for (std::int32_t p = 0; p < group.Pages().Count(); ++p) {
          out += "<li><a href=\"#" + PageId(g, p) + "\">";
          AppendName(out, scratch, group.Pages().Items(p)->Name());
          out += "</a></li>\n";
        }
        out += "</ul>\n";
      }
      out += "</li>\n";
      writer.MaybeFlush();
    }
    out += "</ul>\n</nav>\n";
  }

  for (std::int32_t g = 0; g < groups.Count(); ++g) {
    const TZBDGroup& group = *groups.Items(g);
    out += "<section id=\"" + GroupId(g) + "\">\n<h2 style=\"color:";
    out += TagColors[group.Tag() < TagColors.size() ? group.Tag() : 0];
    out += "\">";
    AppendName(out, scratch, group.Name());
    out += "</h2>\n";
    AppendTextBlock(out, scratch, group.Text());
    for (std::int32_t p = 0; p < group.Pages().Count(); ++p) {
      const TZBDPage& page = *group.Pages().Items(p);
      out += "<article id=\"" + PageId(g, p) + "\">\n<h3>";
      AppendName(out, scratch, page.Name());
      out += "</h3>\n";
      AppendTextBlock(out, scratch, page.Text());
      out += "</article>\n";
      writer.MaybeFlush();
    }
    out += "</section>\n";
  }
  out += "</body>\n</html>\n";
  writer.Commit();
}
