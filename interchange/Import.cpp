#include "Import.h"

#include <filesystem>

#include "InterchangeText.h"
#include "SourceFiles.h"
#include "core/AppDocument.h"

namespace fs = std::filesystem;

void TImportReport::AddNote(std::string note) {
  if (Notes.size() < MaxNotes)
    Notes.push_back(std::move(note));
  else
    ++MoreNotes;
}

std::string TImportReport::LostSentence() const {
  return "Některé znaky nelze v dokumentu uložit, byly nahrazeny otazníkem (" +
         std::to_string(LostCharacters) + ").";
}

std::string TImportReport::Summary(bool withLost) const {
  std::string text;
  for (const std::string& note : Notes) text.append(note).append("\n");
  if (MoreNotes > 0)
    text.append("… a ").append(std::to_string(MoreNotes)).append(" dalších upozornění.\n");
  if (withLost && LostCharacters > 0) text.append(LostSentence()).append("\n");
  return text;
}

TOutlineBuilder::TOutlineBuilder(TAppDocument& document, TImportReport& report)
    : FDocument(document), FReport(report) {}

bool TOutlineBuilder::Take() {
  if (FItems >= MaxImportedPages) return false;
  if (++FItems == MaxImportedPages)
    FReport.AddNote("Import převzal jen prvních " + std::to_string(MaxImportedPages) +
                    " skupin a stránek, zbytek vynechal.");
  return true;
}

TZBDGroup* TOutlineBuilder::AddGroup(std::string_view utf8Name) {
  if (!Take()) return nullptr;
  auto group = std::make_unique<TZBDGroup>();
  group->SetName(Utf8ToModel(utf8Name, FReport.LostCharacters, NameBreaks));
  group->SetExpanded(true);
  TZBDGroups& groups = FDocument.Groups();
  groups.Add(std::move(group));
  return groups.Items(groups.Count() - 1);
}

TZBDPage* TOutlineBuilder::AddPage(std::string_view utf8Title) {
  TZBDGroups& groups = FDocument.Groups();
  if (groups.Count() == 0 && !AddGroup(DefaultGroupName)) return nullptr;
  if (!Take()) return nullptr;
  auto page = std::make_unique<TZBDPage>();
  page->SetName(Utf8ToModel(utf8Title, FReport.LostCharacters, NameBreaks));
  TZBDPages& pages = groups.Items(groups.Count() - 1)->Pages();
  pages.Add(std::move(page));
  return pages.Items(pages.Count() - 1);
}

void TOutlineBuilder::SetText(TZBDGroup& group, std::string_view utf8) {
  group.SetText(Utf8ToModel(utf8, FReport.LostCharacters, TextBreaks));
}

void TOutlineBuilder::SetText(TZBDPage& page, std::string_view utf8) {
  page.SetText(Utf8ToModel(utf8, FReport.LostCharacters, TextBreaks));
}

TImportReport ImportNotebook(const std::string& path, TAppDocument& document) {
  TImportReport report;
  TOutlineBuilder builder(document, report);
  std::error_code error;
  const fs::path source(path);
  builder.DefaultGroupName = source.filename().string();
  if (fs::is_directory(source, error)) {
    ImportFolder(path, builder);
  } else {
    std::string ext = source.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    builder.DefaultGroupName = source.stem().string();
    if (ext == ".ctd")
      ImportCherryTreeXml(ReadSourceFile(path), path, builder);
    else if (ext == ".ctb")
      ImportCherryTreeSqlite(path, builder);
    else if (!fs::exists(source, error))
      throw EInterchangeError("Soubor nebo složka " + path + " neexistuje.");
    else
      throw EInterchangeError("Soubor " + path +
                              " nelze importovat: importovat lze složku se soubory .md a .txt "
                              "nebo dokument programu CherryTree (.ctd, .ctb).");
  }
  if (document.Groups().Count() > 0) {
    document.SetActiveGroup(0);
    document.SetActivePage(-1);
  }
  return report;
}
