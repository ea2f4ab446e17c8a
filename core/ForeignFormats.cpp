#include "ForeignFormats.h"

#include <algorithm>
#include <memory>

#include "AppDocument.h"
#include "BinaryFile.h"
#include "Cp1250.h"
#include "RecordIO.h"
#include "StrUtils.h"

namespace {

constexpr std::string_view CvdMagic = "KVSL0104";
constexpr std::string_view CvdOlderMagic = "KVFF0104";
constexpr const char* BadFormatMsg = "Soubor \"%s\" má chybný formát nebo je poškozen.";
constexpr std::string_view CrLf = "\r\n";

struct TCvdSource {
  TBinaryFile& File;
  std::int32_t ReadInteger() { return File.ReadInteger(); }
  std::string ReadString(std::int32_t count) { return File.ReadString(count); }
  [[noreturn]] void Damaged() { throw EDocumentError(FormatMsg(BadFormatMsg, File.FileName())); }
};

// The earlier program keeps titles on the first line of whatever is left of their leading
// blanks; everything up to and including the space code goes.
std::string WithoutLeadingBlanks(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}

void ActivateFirstGroup(TAppDocument& document) {
  if (document.Groups().Count() == 0) return;
  document.SetActiveGroup(0);
  document.SetActivePage(-1);
}

// Lines end at CR LF, a lone CR or a lone LF; a break at the very end opens no further line.
std::vector<std::string> SplitLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  const std::size_t n = content.size();
  while (start < n) {
    std::size_t end = content.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(content.substr(start));
      break;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + ((content[end] == '\r' && end + 1 < n && content[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

bool IsUnderline(const std::vector<std::string>& lines, std::int32_t i, char mark) {
  if (i < 1 || i >= static_cast<std::int32_t>(lines.size())) return false;
  const std::string& line = lines[i];
  return !line.empty() && line.size() == lines[i - 1].size() &&
         line.find_first_not_of(mark) == std::string::npos;
}

std::string JoinLines(const std::vector<std::string>& lines, std::int32_t from, std::int32_t to) {
  std::string text;
  for (std::int32_t k = from; k <= to; ++k) text.append(lines[k]).append(CrLf);
  return text;
}

std::unique_ptr<TZBDGroup> NewGroup(const std::string& name, const std::string& text) {
  auto group = std::make_unique<TZBDGroup>();
  group->SetName(name);
  group->SetExpanded(true);
  group->SetText(text);
  return group;
}

std::string NormalisedText(const std::string& text) {
  std::size_t end = text.find_last_not_of(CrLf);
  return text.substr(0, end == std::string::npos ? 0 : end + 1).append(CrLf);
}

}  // namespace

std::int32_t ItemCount(const TAppDocument& document) {
  const TZBDGroups& groups = document.Groups();
  std::int32_t count = groups.Count();
  for (std::int32_t g = 0; g < groups.Count(); ++g) count += groups.Items(g)->Pages().Count();
  return count;
}

bool IsGroupUnderline(const std::vector<std::string>& lines, std::int32_t i) {
  return IsUnderline(lines, i, '=');
}

bool IsPageUnderline(const std::vector<std::string>& lines, std::int32_t i) {
  return IsUnderline(lines, i, '-');
}

// ---- ".cvd" ----

void ReadCvdDocument(TAppDocument& document) {
  TBinaryFile file(document.FileName(), bmRead);
  TCvdSource in{file};
  std::string magic = file.ReadString(static_cast<std::int32_t>(CvdMagic.size()));
  if (magic != CvdMagic && magic != CvdOlderMagic) in.Damaged();

  TZBDGroups& groups = document.Groups();
  TZBDGroup* current = nullptr;
  const std::int32_t count = file.ReadInteger();
  for (std::int32_t i = 0; i < count; ++i) {
    std::string name = ReadLengthAndBytes(in);
    // Only a page's name is written with a leading space; an empty name can only be a group's
    // (a page always has its two spaces), so it is read as a group.
    if (!name.empty() && name[0] == ' ') {
      auto page = std::make_unique<TZBDPage>();
      page->SetName(WithoutLeadingBlanks(name));
      page->SetText(ReadLengthAndBytes(in));
      if (current) current->Pages().Add(std::move(page));
    } else {
      auto group = std::make_unique<TZBDGroup>();
      group->SetName(name);
      group->SetExpanded(true);
      group->SetText(ReadLengthAndBytes(in));
      groups.Add(std::move(group));
      current = groups.Items(groups.Count() - 1);
    }
  }
  file.Commit();
  ActivateFirstGroup(document);
}

void WriteCvdDocument(TAppDocument& document) {
  TBinaryFile file(document.FileName(), bmWrite);
  file.WriteString(CvdMagic);
  file.WriteInteger(ItemCount(document));
  const TZBDGroups& groups = document.Groups();
  for (std::int32_t g = 0; g < groups.Count(); ++g) {
    const TZBDGroup& group = *groups.Items(g);
    WriteLengthAndBytes(file, group.Name());
    WriteLengthAndBytes(file, group.Text());
    for (std::int32_t p = 0; p < group.Pages().Count(); ++p) {
      const TZBDPage& page = *group.Pages().Items(p);
      WriteLengthAndBytes(file, "  " + page.Name());
      WriteLengthAndBytes(file, page.Text());
    }
  }
  file.WriteInteger(0);
  file.Commit();
}

// ---- ".txt" ----

void ReadTextDocument(TAppDocument& document) {
  const std::string& fileName = document.FileName();
  std::string content;
  {
    std::unique_ptr<TBinaryFile> file;
    try {
      file = std::make_unique<TBinaryFile>(fileName, bmRead);
    } catch (const EInOutError&) {
      throw EFOpenError(FormatMsg("Cannot open file %s", fileName));
    }
    while (file->Remaining() > 0) {
      auto chunk = static_cast<std::int32_t>(std::min<std::int64_t>(file->Remaining(), 1 << 30));
      content += file->ReadString(chunk);
    }
    file->Commit();
  }
  // Text editors on this desktop write UTF-8. A file that needs it (a byte above 127, or the
  // byte-order mark) and is well-formed UTF-8 is read as such; code page 1250 text with
  // accents is almost never well-formed UTF-8, so every other file is read as it is.
  constexpr std::string_view Bom = "\xEF\xBB\xBF";
  if (content.starts_with(Bom)) {
    content = Utf8ToCp1250(std::string_view(content).substr(Bom.size()));
  } else if (std::any_of(content.begin(), content.end(),
                         [](char c) { return static_cast<unsigned char>(c) > 127; }) &&
             IsValidUtf8(content)) {
    content = Utf8ToCp1250(content);
  }

  // The path is the system's (UTF-8); a group name is document content.
  const std::string fileGroupName = Utf8ToCp1250(ExtractFileName(fileName));
  std::vector<std::string> lines = SplitLines(content);
  content.clear();
  // The sentinel is itself a group title: it closes the last real item.
  lines.push_back("@@@DUMMY@@@");
  lines.push_back("===========");

  enum { NoItem, InGroup, InPage } state = NoItem;
  TZBDGroups& groups = document.Groups();
  std::int32_t start = 0;
  std::unique_ptr<TZBDGroup> pendingGroup;  // the current group until it joins the document
  TZBDGroup* group = nullptr;               // the current group
  std::unique_ptr<TZBDPage> page;           // the current page until it joins its group

  auto addGroup = [&](std::unique_ptr<TZBDGroup> g) {
    groups.Add(std::move(g));
    group = groups.Items(groups.Count() - 1);
  };
  // Ends the current item with the pending lines up to `last`.
  auto closeItem = [&](std::int32_t last) {
    std::string pending = JoinLines(lines, start, last);
    if (state == InGroup) {
      pendingGroup->SetText(pendingGroup->Text() + pending);
      addGroup(std::move(pendingGroup));
    } else if (state == InPage) {
      page->SetText(page->Text() + pending);
      group->Pages().Add(std::move(page));
    }
  };

  const auto count = static_cast<std::int32_t>(lines.size());
  for (std::int32_t i = 0; i < count; ++i) {
    const bool groupTitle = IsGroupUnderline(lines, i);
    if (!groupTitle && !IsPageUnderline(lines, i)) continue;
    if (state == NoItem) {
      // Text before the first title (or a page without a group) goes into a group named after
      // the file.
      if (!groupTitle || i > 1) addGroup(NewGroup(fileGroupName, JoinLines(lines, 0, i - 2)));
    } else {
      closeItem(i - 2);
    }
    if (groupTitle) {
      pendingGroup = NewGroup(lines[i - 1], std::string());
      group = pendingGroup.get();
      state = InGroup;
    } else {
      page = std::make_unique<TZBDPage>();
      page->SetName(lines[i - 1]);
      state = InPage;
    }
    start = i + 1;
  }
  pendingGroup.reset();  // the sentinel's group

  for (std::int32_t g = 0; g < groups.Count(); ++g) {
    TZBDGroup& item = *groups.Items(g);
    item.SetText(NormalisedText(item.Text()));
    for (std::int32_t p = 0; p < item.Pages().Count(); ++p) {
      TZBDPage& pageItem = *item.Pages().Items(p);
      pageItem.SetText(NormalisedText(pageItem.Text()));
    }
  }
  ActivateFirstGroup(document);
}

void WriteTextDocument(TAppDocument& document) {
  std::string content;
  auto item = [&](const std::string& name, char mark, const std::string& text) {
    content.append(name).append(CrLf);
    content.append(RepeatChar(mark, static_cast<std::int32_t>(name.size()))).append(CrLf);
    content.append(text).append(CrLf);
    content.append(CrLf);
  };
  const TZBDGroups& groups = document.Groups();
  for (std::int32_t g = 0; g < groups.Count(); ++g) {
    const TZBDGroup& group = *groups.Items(g);
    item(group.Name(), '=', group.Text());
    for (std::int32_t p = 0; p < group.Pages().Count(); ++p)
      item(group.Pages().Items(p)->Name(), '-', group.Pages().Items(p)->Text());
  }
  try {
    TBinaryFile file(document.FileName(), bmWrite);
    file.WriteString(content);
    file.Commit();
  } catch (const EInOutError&) {
    throw EFCreateError(FormatMsg("Cannot create file %s", document.FileName()));
  }
}
