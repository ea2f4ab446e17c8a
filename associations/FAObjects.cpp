#include "FAObjects.h"

#include <algorithm>
#include <cctype>

namespace {

// Lower case with dots as dashes, the form MIME subtypes and file names of the desktop use.
std::string DesktopForm(const std::string& name) {
  std::string out = name;
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return c == '.' ? '-' : static_cast<char>(std::tolower(c));
  });
  return out;
}

}  // namespace

TAssociations ZaboAssociations() {
  TAssociation document;
  document.FileTypeName = "Zabo.Document";
  document.Description = "dokument Zabo";
  document.Extensions = "ZBD";
  document.IconSource = 0;
  document.IconIndex = 1;
  document.Actions = {{"open", 0, "", "\"%1\""}};
  // A plain notebook; a locked one (the control byte after "ZBDLOCK" is left out: the MIME
  // package holds printable text).
  document.Magics = {"KVFF0106", "ZBDLOCK"};
  return {document};
}

std::string MimeTypeName(const TAssociation& a) {
  return "application/x-" + DesktopForm(a.FileTypeName);
}

std::string MimeIconName(const TAssociation& a) {
  return "application-x-" + DesktopForm(a.FileTypeName);
}

std::string DesktopEntryName(const TAssociation& a) {
  return DesktopForm(a.FileTypeName) + ".desktop";
}
