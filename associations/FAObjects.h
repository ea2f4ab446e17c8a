// The table of file types the program registers with the desktop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TAction {
  std::string ActionName;          // the verb; "open" is what a double click runs
  std::uint8_t ProgramSource = 0;  // 0: this program; 1: ProgramFile
  std::string ProgramFile;
  std::string Parameters;  // after the program in the command; "%1" is the file
};
using TActions = std::vector<TAction>;

struct TAssociation {
  std::string FileTypeName;     // "Zabo.Document"
  std::string Description;      // UTF-8, shown by file managers
  std::string Extensions;       // without dots, separated by single spaces
  std::uint8_t IconSource = 0;  // 0: an icon of this program; 1: IconFile
  std::string IconFile;
  std::int32_t IconIndex = 0;  // 0: the program's icon, 1: its document icon
  TActions Actions;
  // Printable bytes at offset 0 that identify such a file whatever its name, one string for each
  // kind the type covers; none for a type known by its extension alone.
  std::vector<std::string> Magics;
};
using TAssociations = std::vector<TAssociation>;

// The program's own table: .zbd documents.
TAssociations ZaboAssociations();

// The names the desktop knows the type by, made from FileTypeName: "Zabo.Document" gives
// "application/x-zabo-document", the icon "application-x-zabo-document" and the desktop entry
// "zabo-document.desktop".
std::string MimeTypeName(const TAssociation& a);
std::string MimeIconName(const TAssociation& a);
std::string DesktopEntryName(const TAssociation& a);
