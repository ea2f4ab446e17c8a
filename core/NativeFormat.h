// The program's own document files (".zbd").
#pragma once

#include <cstddef>

class TAppDocument;

// Read into a document whose group list LoadDocument has just emptied; both work on FileName.
void ReadNativeDocument(TAppDocument& document);
void WriteNativeDocument(TAppDocument& document);

// The same bytes in memory. Nothing is allocated per string, so a copy of a large document is
// quick. WriteNativeDocumentTo fills `to` with as much as fits in `capacity` and returns the
// full size: a larger size than the capacity means the copy is incomplete.
std::size_t NativeDocumentSize(const TAppDocument& document);
std::size_t WriteNativeDocumentTo(const TAppDocument& document, char* to, std::size_t capacity);
