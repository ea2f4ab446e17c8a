// The freedesktop.org form of a file type: the shared-mime-info package (the type, its
// description, globs, magic and icon name), the desktop entry that opens such files, and the
// default application in mimeapps.list. Texts only; FileAssociations reads and writes the files.
#pragma once

#include <optional>
#include <string>

#include "associations/FAObjects.h"

// The package for $XDG_DATA_HOME/mime/packages.
std::string MimePackageXml(const TAssociation& a);
// The package's untranslated comment; nothing when it has none or cannot be read.
std::optional<std::string> MimePackageComment(const std::string& xml);

// Exec of a desktop entry: the program (quoted when it must be), then the parameters with the
// file placeholder "%1" (quoted or not) as the entry's own %f.
std::string DesktopCommand(const std::string& program, const std::string& parameters);
// The entry a double click on such a file runs: its "open" action. Nothing when the table
// gives the action no program.
std::optional<std::string> DesktopEntryText(const TAssociation& a, const std::string& programPath,
                                            const std::string& applicationTitle);

// The value of a MIME type in the [Default Applications] group of a mimeapps.list text.
std::optional<std::string> DefaultApplication(const std::string& list, const std::string& mime);
// The text with that value set; every other line stays as it was.
std::string WithDefaultApplication(const std::string& list, const std::string& mime,
                                   const std::string& value);
// The first desktop entry of a list value ("a.desktop;b.desktop;" gives "a.desktop").
std::string FirstApplication(const std::string& value);
