// The program's own document files (".zbd").
#pragma once

class TAppDocument;

// Read into a document whose group list LoadDocument has just emptied; both work on FileName.
void ReadNativeDocument(TAppDocument& document);
void WriteNativeDocument(TAppDocument& document);
