// zabo-doc export and import: a notebook to HTML or a Markdown folder, and a folder or CherryTree
// document to a notebook.
#pragma once

#include <string>
#include <vector>

class TAppDocument;

// args are the command's arguments after its name. Each returns the exit code, or -1 for wrong
// usage.
int ExportCommand(const std::vector<std::string>& args, TAppDocument& document);
int ImportCommand(const std::vector<std::string>& args, TAppDocument& document, int argc,
                  char** argv);
