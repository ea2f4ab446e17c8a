// zabo-doc export and import: a notebook to HTML or a Markdown folder, and a folder or CherryTree
// document to a notebook.
#pragma once

#include <string>
#include <vector>

class TAppDocument;

// files are the command's operands, format the value of --format ("html" or "markdown"). Each
// returns the exit code, or -1 for wrong usage.
int ExportCommand(const std::vector<std::string>& files, const std::string& format,
                  TAppDocument& document);
int ImportCommand(const std::vector<std::string>& files, TAppDocument& document, int argc,
                  char** argv);
