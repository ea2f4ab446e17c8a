// The one-line encoding of a string list that both programs share (the recent-files list in
// the registry and in the message to the tray program). Works on bytes, so it serves CP1250
// and UTF-8 text alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Joins the entries with "," and no spaces. An entry holding a comma, a double quote or a
// character 0x01..0x20 is written in double quotes with its quotes doubled; so is an empty
// entry, so that a trailing empty entry survives the way back.
std::string EncodeCommaText(const std::vector<std::string>& entries);

// Reads the encoding back. The text ends at its end or at a zero byte, whichever comes first
// (the tray receives it zero-terminated). A quoted entry without its closing quote runs to the
// end of the text.
std::vector<std::string> ParseCommaText(std::string_view text);
