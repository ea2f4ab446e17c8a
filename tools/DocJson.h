// The document as JSON, in the layout of the JSON library's dump(2): an object with the active
// indices and the groups, each with its pages; texts in UTF-8.
#pragma once

#include <cstdio>

class TAppDocument;

// Writes the document and a final line break to `out`. Large documents are printed by several
// threads in runs of groups and written in order, so memory stays near the document's own size.
// Throws when printing fails or `out` cannot take it all (EInOutError, the final flush included).
void PrintDocumentJson(const TAppDocument& document, std::FILE* out);
