// A notebook as one self-contained web page (UTF-8, no external files, no script).
#pragma once

#include <string>

class TAppDocument;

// Writes the page to path, replacing an existing file only once the new one is complete. title
// is the notebook's name (UTF-8). Raises EInterchangeError.
void ExportHtml(const TAppDocument& document, const std::string& path, const std::string& title);
