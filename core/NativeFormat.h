// The program's own document files (".zbd").
#pragma once

#include <cstddef>

class TAppDocument;

// Read into a document whose group list LoadDocument has just emptied; both work on FileName.
void ReadNativeDocument(TAppDocument& document);
void WriteNativeDocument(TAppDocument& document);

// The same bytes in memory: NativeDocumentSize tells how many, WriteNativeDocumentTo fills a block
// of exactly that size. Nothing is allocated per string, so a copy of a large document is quick.
std::size_t NativeDocumentSize(const TAppDocument& document);
void WriteNativeDocumentTo(const TAppDocument& document, char* to);
