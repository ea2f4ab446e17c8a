// zabo-doc print: a document printed into a PDF file through the program's own print layout,
// without a window.
#pragma once

#include <string>
#include <utility>
#include <vector>

class TAppDocument;

// Prints the document `in` into the PDF file `out`; options: --active, --copies N,
// --margins T,B,L,R (the last of each counts). Returns the exit code, or -1 when a value is
// wrong.
int PrintToPdf(char* program, const std::string& in, const std::string& out,
               const std::vector<std::pair<std::string, std::string>>& options,
               TAppDocument& document);
