// Pieces of freedesktop.org desktop entries, shared by everything that writes one.
#pragma once

#include <string>

// A desktop entry string value: backslash and line breaks escaped.
std::string EntryString(const std::string& s);

// A program path as one quoted argument of Exec: inside the quotes ", `, $ and \ take a
// backslash, % is doubled; then the value is escaped as any string value.
std::string ExecArgument(const std::string& path);

// The same, left unquoted when the path holds no character Exec reserves: simple readers of
// Exec (xdg-mime among them) take the first word as the program.
std::string ExecProgram(const std::string& path);

// The value of `key` in the entry's [Desktop Entry] group, as written (still escaped); empty
// when the key is missing.
std::string DesktopEntryValue(const std::string& entry, const std::string& key);

// The program an Exec value starts: its first argument with the quoting and escapes of the
// two functions above undone ("\"/opt/my zabo/zabo\" %f" gives "/opt/my zabo/zabo").
std::string ExecProgramOf(const std::string& execValue);
