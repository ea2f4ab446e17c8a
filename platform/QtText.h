// Document bytes (code page 1250) and Qt strings. Everything the desktop hands us (typed, pasted,
// dropped text) passes ToModelText before it reaches a document or the editor.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>

// Byte for character; line breaks are left as they are.
QString ToQString(std::string_view cp1250);

// Every form of line break (CR LF, CR, LF, U+2028, U+2029) becomes CR LF; a character code
// page 1250 lacks (a surrogate pair counts as one character) becomes "?".
std::string ToModelText(const QString& text);

// The document byte of one character, "?" when code page 1250 lacks it.
char ToModelChar(char32_t character);

// Called once per conversion above that had to put "?" for a character, so the user learns that
// what was typed, pasted or dropped is not what the document keeps. Empty: nobody is told.
void SetLostCharacterNotice(std::function<void()> notice);
