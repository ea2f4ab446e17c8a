// The one converter between document bytes (code page 1250) and Unicode text for the screen.
// All 256 bytes map to a character and back unchanged; the five bytes code page 1250 leaves
// undefined (0x81, 0x83, 0x88, 0x90, 0x98) map to the C1 controls of the same value.
#pragma once

#include <string>
#include <string_view>

// The character of one byte.
char16_t Cp1250ToUnicode(unsigned char byte);
// The byte of one character, or -1 when code page 1250 has no such character.
int UnicodeToCp1250(char32_t character);

std::string Cp1250ToUtf8(std::string_view bytes);
// The same into a string the caller keeps, so a loop over many texts reuses one allocation.
void AssignCp1250AsUtf8(std::string& out, std::string_view bytes);
// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// A character code page 1250 lacks becomes "?", and so does each malformed UTF-8 sequence.
std::string Utf8ToCp1250(std::string_view utf8);
