#include "MarkdownExport.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "InterchangeText.h"
#include "OutputFile.h"
#include "core/AppDocument.h"

namespace fs = std::filesystem;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Prefix(std::int32_t number, std::int32_t count) {
  std::string digits = std::to_string(number);
  const std::size_t width = std::max<std::size_t>(2, std::to_string(count).size());
  return std::string(width - std::min(width, digits.size()), '0') + digits;
}

std::string EntryName(std::int32_t index, std::int32_t count, std::string_view name) {
  std::string safe = SafeFileName(name);
  std::string entry = Prefix(index + 1, count);
  if (!safe.empty()) entry.append("-").append(safe);
  return entry;
}

// A new file in the fresh folder: nothing is there to keep, so it is written in place.
void WriteFile(const fs::path& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) ThrowWriteFailure(path.string(), errno);
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int error = errno;
  if (std::fclose(file) != 0 || !written) ThrowWriteFailure(path.string(), written ? errno : error);
}

void MakeFolder(const fs::path& path) {
  std::error_code error;
  if (!fs::create_directory(path, error) || error)
    throw EInterchangeError("Složku " + path.string() + " nelze vytvořit: " +
                            (error ? error.message() : std::string("už existuje")));
}

bool IsOurExport(const fs::path& folder) {
  std::ifstream index(folder / "index.md", std::ios::binary);
  std::string head(ExportMarker.size(), '\0');
  return index.read(head.data(), static_cast<std::streamsize>(head.size())) && head == ExportMarker;
}

// A fresh folder beside target, so the finished export replaces the old one in one rename.
fs::path TemporaryBeside(const fs::path& target, const char* kind) {
  std::string pattern = target.string() + kind + "XXXXXX";
  if (!::mkdtemp(pattern.data()))
    throw EInterchangeError("Složku " + target.parent_path().string() +
                            " nelze použít: " + std::strerror(errno));
  return pattern;
}

void WriteTree(const TAppDocument& document, const fs::path& root, const std::string& title) {
  const TZBDGroups& groups = document.Groups();
  // The index goes out as it grows, so a large notebook's index is never whole in memory.
  TOutputFile indexFile((root / "index.md").string());
  std::string index;
  index.append(ExportMarker)
      .append(" dokument exportovaný do Markdownu. Seznam níže drží pořadí a přesné názvy "
              "skupin a stránek, soubory jejich texty. -->\n\n# ");
  index.append(MarkdownTextUtf8(title)).append("\n\n");
  std::string text;
  for (std::int32_t g = 0; g < groups.Count(); ++g) {
    const TZBDGroup& group = *groups.Items(g);
    const std::string folder = EntryName(g, groups.Count(), group.Name());
    MakeFolder(root / folder);
    index.append("- [").append(MarkdownLinkText(group.Name())).append("](");
    if (group.Text().empty()) {
      index.append(LinkDestination(folder + "/"));
    } else {
      index.append(LinkDestination(folder + "/README.md"));
      AssignModelAsUtf8Lf(text, group.Text());
      WriteFile(root / folder / "README.md", text);
    }
    index.append(")\n");
    const TZBDPages& pages = group.Pages();
    for (std::int32_t p = 0; p < pages.Count(); ++p) {
      const TZBDPage& page = *pages.Items(p);
      const std::string file = EntryName(p, pages.Count(), page.Name()) + ".md";
      AssignModelAsUtf8Lf(text, page.Text());
      WriteFile(root / folder / file, text);
      index.append("  - [").append(MarkdownLinkText(page.Name())).append("](");
      index.append(LinkDestination(folder + "/" + file)).append(")\n");
      if (index.size() >= (1 << 16)) {
        indexFile.Write(index);
        index.clear();
      }
    }
  }
  indexFile.Write(index);
  indexFile.Commit();
}

}  // namespace

std::string SafeFileName(std::string_view cp1250) {
  std::string utf8 = ModelToUtf8Lf(cp1250);
  std::string safe;
  safe.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr) {
      safe += '_';
    } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      safe += '_';  // a C1 control
      ++i;
    } else {
      safe += static_cast<char>(c);
    }
  }
  auto trim = [](std::string s) {
    std::size_t begin = 0;
    while (begin < s.size() && IsBlank(s[begin])) ++begin;
    std::size_t end = s.size();
    while (end > begin && (IsBlank(s[end - 1]) || s[end - 1] == '.')) --end;
    return s.substr(begin, end - begin);
  };
  safe = trim(std::move(safe));
  return trim(std::string(Utf8Prefix(safe, MaxNameBytes)));
}

std::string MarkdownLinkText(std::string_view cp1250) {
  return MarkdownTextUtf8(ModelToUtf8Lf(cp1250));
}

std::string MarkdownTextUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 8);
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const bool edge = i == 0 || i + 1 == utf8.size();
    if (c < 0x20 || c == 0x7F || (c == ' ' && edge)) {
      // Blanks at the edges and control codes would be dropped or break the line.
      out += "&#" + std::to_string(c) + ";";
    } else if (c < 0x80 && std::ispunct(c)) {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string LinkDestination(std::string_view path) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || std::strchr("-._~/", c) != nullptr || c >= 0x80) {
      out += ch;
    } else {
      out += '%';
      out += Hex[c >> 4];
      out += Hex[c & 15];
    }
  }
  return out;
}

std::string DecodeLinkDestination(std::string_view destination) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < destination.size(); ++i) {
    if (destination[i] == '%' && i + 2 < destination.size() &&
        hex(destination[i + 1]) >= 0 && hex(destination[i + 2]) >= 0) {
      out += static_cast<char>(hex(destination[i + 1]) * 16 + hex(destination[i + 2]));
      i += 2;
    } else {
      out += destination[i];
    }
  }
  return out;
}

void ExportMarkdown(const TAppDocument& document, const std::string& folder,
                    const std::string& title) {
  fs::path target = fs::path(folder).lexically_normal();
  if (target.has_filename() == false) target = target.parent_path();
  std::error_code error;
  const bool exists = fs::exists(fs::symlink_status(target, error));
  if (exists && !(fs::is_directory(fs::symlink_status(target, error)) &&
                  (fs::is_empty(target, error) || IsOurExport(target))))
    throw EInterchangeError("Složka " + target.string() +
                            " už existuje a není exportem programu Zabo; zvolte jiné jméno.");
  const fs::path fresh = TemporaryBeside(target, ".zabo-export-");
  try {
    WriteTree(document, fresh, title);
    if (exists) {
      const fs::path old = TemporaryBeside(target, ".zabo-old-");
      fs::rename(target, old / "export");
      fs::rename(fresh, target);
      fs::remove_all(old, error);
    } else {
      fs::rename(fresh, target);
    }
  } catch (const fs::filesystem_error& e) {
    fs::remove_all(fresh, error);
    throw EInterchangeError("Složku " + target.string() + " nelze zapsat: " + e.code().message());
  } catch (...) {
    fs::remove_all(fresh, error);
    throw;
  }
}
