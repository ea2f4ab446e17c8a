// Bringing notes in from outside: a folder of Markdown or text files (our own Markdown export
// among them) and CherryTree documents (".ctd" XML, ".ctb" SQLite).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "InterchangeText.h"

class TAppDocument;
class TZBDGroup;
class TZBDPage;

// What an import could not take over as it was.
struct TImportReport {
  // Characters code page 1250 lacks, each now a "?".
  std::int64_t LostCharacters = 0;
  // Things left out or read only in part, as sentences for the user (UTF-8); past MaxNotes only
  // counted in MoreNotes.
  std::vector<std::string> Notes;
  std::int64_t MoreNotes = 0;
  static constexpr std::size_t MaxNotes = 20;
  void AddNote(std::string note);
  // Everything above as one text for a message box or standard error; empty when nothing is to
  // be said. Without the lost characters when the caller says them elsewhere.
  std::string Summary(bool withLost = true) const;
  // The sentence the window's status bar shows when typing loses characters, with the count.
  std::string LostSentence() const;
};

// Appends what path holds to the document's groups and makes the first group active: a folder, or
// a ".ctd" or ".ctb" file. Raises EInterchangeError when nothing could be read; a source read in
// part leaves what was read and says so in the report.
TImportReport ImportNotebook(const std::string& path, TAppDocument& document);

// Most pages one import takes: the rest of a source beyond it is left out with a note.
inline constexpr std::int64_t MaxImportedPages = 1000000;
// Largest file read as one text.
inline constexpr std::int64_t MaxImportedFileBytes = 256 << 20;

// Builds groups and pages from UTF-8 names and texts, converting once at the edge and counting
// what code page 1250 cannot hold.
class TOutlineBuilder {
 public:
  TOutlineBuilder(TAppDocument& document, TImportReport& report);
  // Null once MaxImportedPages items are there (the note says so once).
  TZBDGroup* AddGroup(std::string_view utf8Name);
  // A page of the last group (a group named after the source is made when there is none).
  TZBDPage* AddPage(std::string_view utf8Title);
  void SetText(TZBDGroup& group, std::string_view utf8);
  void SetText(TZBDPage& page, std::string_view utf8);
  bool Full() const { return FItems >= MaxImportedPages; }
  TImportReport& Report() { return FReport; }
  // The name of a group made for pages that come before any group.
  std::string DefaultGroupName;
  // How the names and the texts coming in break their lines.
  TLineBreaks NameBreaks = TLineBreaks::CrLfOrLf;
  TLineBreaks TextBreaks = TLineBreaks::CrLfOrLf;

 private:
  bool Take();
  TAppDocument& FDocument;
  TImportReport& FReport;
  std::int64_t FItems = 0;
};

// The readers, each appending through the builder. display is the source's name for messages.
void ImportFolder(const std::string& folder, TOutlineBuilder& builder);
void ImportCherryTreeXml(std::string_view bytes, const std::string& display,
                         TOutlineBuilder& builder);
void ImportCherryTreeSqlite(const std::string& path, TOutlineBuilder& builder);
