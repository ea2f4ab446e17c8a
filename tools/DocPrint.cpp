#include "DocPrint.h"

#include <QGuiApplication>
#include <charconv>
#include <exception>
#include <iostream>
#include <optional>

#include "common/Utf8Locale.h"
#include "core/AppDocument.h"
#include "printing/ZBPrint.h"

namespace {

std::optional<int> Number(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// "T,B,L,R" in millimetres, 0..50 each as the print dialog allows.
bool SetMargins(std::string_view text, TAppDocument& document) {
  std::int32_t* targets[4] = {&document.TopMargin, &document.BottomMargin, &document.LeftMargin,
                              &document.RightMargin};
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = i < 3 ? text.find(',') : text.size();
    if (comma == std::string_view::npos) return false;
    const std::optional<int> value = Number(text.substr(0, comma), 0, 50);
    if (!value) return false;
    *targets[i] = *value;
    text.remove_prefix(i < 3 ? comma + 1 : comma);
  }
  return true;
}

}  // namespace

int PrintToPdf(char* program, const std::string& in, const std::string& out,
               const std::vector<std::pair<std::string, std::string>>& options,
               TAppDocument& document) {
  document.PrintRange = 0;
  document.Copies = 1;
  for (const auto& [name, value] : options) {
    if (name == "--active") {
      document.PrintRange = 1;
    } else if (name == "--copies") {
      const std::optional<int> copies = Number(value, 1, 100);
      if (!copies) return -1;
      document.Copies = *copies;
    } else if (name == "--margins") {
      if (!SetMargins(value, document)) return -1;
    } else {
      return -1;
    }
  }
  // The fonts the window is designed with: the title panel's and the editor's.
  document.TitleFont = {"Tahoma", 14};
  document.TextFont = {"Courier New", 10};

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The toolkit sees none of the arguments: they are all ours, and files may be named like its
  // options.
  int toolkitArgc = 1;
  char* toolkitArgv[] = {program, nullptr};
  UseUtf8CharacterType();
  QGuiApplication application(toolkitArgc, toolkitArgv);
  try {
    document.SetFileName(in);
    document.LoadDocument();
    TPrintService printing;
    printing.SetPdfFileName(QString::fromStdString(out));
    document.PrinterIndex = TPrintService::PdfIndex();
    printing.Install(document);
    document.Print();
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
