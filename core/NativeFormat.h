// The program's own document files (".zbd").
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class TAppDocument;

// The first bytes of a locked native file (the lock library's container); a plain one starts
// with the native format's own magic.
inline constexpr std::string_view LockedMagic = "ZBDLOCK\x1A";

// The readers' messages, also the locked container's.
inline constexpr const char* DamagedDocumentMsg = "Soubor \"%s\" má chybný formát nebo je poškozen.";
inline constexpr const char* WrongVersionMsg = "Soubor \"%s\" má chybné číslo verze.";

// Read into a document whose group list LoadDocument has just emptied; both work on FileName.
// A locked file is opened through the document's lock service, which hands over the key; a
// document that holds a key is written locked.
void ReadNativeDocument(TAppDocument& document);
// Whether the file starts as a locked notebook; false also when it cannot be read.
bool IsLockedFile(const std::string& fileName);
// Opens a locked file and calls `clear` only once the password was right and every byte checked,
// right before the content arrives: a cancelled or failed open leaves the document as it was.
void ReadLockedDocument(TAppDocument& document, const std::function<void()>& clear);
void WriteNativeDocument(TAppDocument& document);

// The same bytes in memory. Nothing is allocated per string, so a copy of a large document is
// quick. WriteNativeDocumentTo fills `to` with as much as fits in `capacity` and returns the
// full size: a larger size than the capacity means the copy is incomplete.
std::size_t NativeDocumentSize(const TAppDocument& document);
std::size_t WriteNativeDocumentTo(const TAppDocument& document, char* to, std::size_t capacity);
