// zabo-doc print: a document printed into a PDF file through the program's own print layout,
// without a window.
#pragma once

#include <string>
#include <vector>

class TAppDocument;

// args: IN OUT [--active] [--copies N] [--margins T,B,L,R]. Returns the exit code, or -1 when
// the arguments are wrong.
int PrintToPdf(int argc, char** argv, const std::vector<std::string>& args, TAppDocument& document);
