#include "DocPrint.h"

#include <QGuiApplication>
#include <charconv>
#include <exception>
#include <iostream>
#include <optional>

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

int PrintToPdf(int argc, char** argv, const std::vector<std::string>& args, TAppDocument& document) {
  if (args.size() < 3) return -1;
  document.PrintRange = 0;
  document.Copies = 1;
  for (std::size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--active") {
      document.PrintRange = 1;
    } else if (args[i] == "--copies" && i + 1 < args.size()) {
      const std::optional<int> copies = Number(args[++i], 1, 100);
      if (!copies) return -1;
      document.Copies = *copies;
    } else if (args[i] == "--margins" && i + 1 < args.size()) {
      if (!SetMargins(args[++i], document)) return -1;
    } else {
      return -1;
    }
  }
  // The fonts the window is designed with: the title panel's and the editor's.
  document.TitleFont = {"Tahoma", 14};
  document.TextFont = {"Courier New", 10};

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  try {
    document.SetFileName(args[1]);
    document.LoadDocument();
    TPrintService printing;
    printing.SetPdfFileName(QString::fromStdString(args[2]));
    document.PrinterIndex = TPrintService::PdfIndex();
    printing.Install(document);
    document.Print();
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
