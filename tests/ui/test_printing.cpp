// The window's printing commands: the print dialog, its remembered values, printing into a PDF
// file through the dialog's "PDF" entry, and errors of the job.
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <filesystem>

#include "MainFormFixture.h"
#include "printing/ZBPrintForm.h"
#include "printing/ZBPrintingForm.h"
#include "support/PdfText.h"
#include "ui/Tahoma.h"
#include "ui/ToolBars.h"

namespace {

class PrintingTest : public MainFormTest {
 protected:
  // Shows the print dialog, runs the steps and closes it with OK or Storno.
  void RunPrint(const std::function<void(TPrintForm&)>& steps, bool ok = true) {
    RunDialog<TPrintForm>(steps, ok, [this] { Form->FilePrint(); });
  }
  static void ChoosePdf(TPrintForm& dialog) {
    dialog.PrintersCombo->setCurrentIndex(dialog.PrintersCombo->count() - 1);
  }
  std::size_t ProgressWindows() const {
    std::size_t n = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      n += qobject_cast<TPrintingForm*>(widget) != nullptr;
    return n;
  }
};

TEST_F(PrintingTest, TheEntriesAreEnabledAndTheDialogOpensCollapsedWithPdfLast) {
  Create();
  Form->Pane().IdleUpdate();
  EXPECT_TRUE(Form->PrintItem->isEnabled());
  EXPECT_TRUE(Form->PrintSetupItem->isEnabled());
  EXPECT_TRUE(Form->StandardBar()->PrintBtn->isEnabled());
  RunPrint(
      [](TPrintForm& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Tisk");
        EXPECT_EQ(dialog.size(), QSize(296, 128));
        EXPECT_EQ(dialog.PrintersCombo->itemText(dialog.PrintersCombo->count() - 1), "PDF");
        EXPECT_EQ(dialog.PageLayoutBtn->text(), QString::fromUtf8("V&zhled stránky >>"));
        EXPECT_EQ(dialog.CopyCountUpDown->value(), 1);
        EXPECT_EQ(dialog.WhatToPrintIndex(), 0);
        EXPECT_EQ(dialog.TopMarginUpDown->value(), 20);
        dialog.PageLayoutBtn->click();
        EXPECT_EQ(dialog.size(), QSize(296, 352));
        EXPECT_EQ(dialog.PageLayoutBtn->text(), QString::fromUtf8("<< V&zhled stránky"));
        EXPECT_TRUE(dialog.MarginsPanel->isVisible());
        dialog.PageLayoutBtn->click();
        EXPECT_EQ(dialog.size(), QSize(296, 128));
      },
      false);
  EXPECT_TRUE(Prompts.Asked.empty());
}

// The dialog's own font, as every dialog of the program has it (a window takes no font from the
// window that opens it), and the margins part on the light tint.
TEST_F(PrintingTest, TheDialogHasTheProgramsDialogFontAndATintedMarginsPanel) {
  Create();
  QWidget designed;
  designed.setFont(QFont("Tahoma", 8));
  FixFormFont(&designed);
  RunPrint(
      [&](TPrintForm& dialog) {
        EXPECT_EQ(dialog.font().family(), designed.font().family());
        EXPECT_EQ(dialog.font().pointSize(), 8);
        EXPECT_EQ(dialog.CopyCountUpDown->font().pointSize(), 8);
        dialog.PageLayoutBtn->click();
        EXPECT_TRUE(dialog.MarginsPanel->autoFillBackground());
        EXPECT_EQ(dialog.MarginsPanel->palette().color(QPalette::Window), LightButtonFace());
        // What the user sees: the tint fills the panel around the margins group.
        const QImage shot = dialog.MarginsPanel->grab().toImage();
        EXPECT_EQ(shot.pixelColor(2, shot.height() - 3), LightButtonFace());
      },
      false);
}

TEST_F(PrintingTest, TheDialogIsCentredTheFirstTimeAndThenWhereItWasLeft) {
  Create();
  QPoint centre;
  RunPrint(
      [&](TPrintForm& dialog) {
        centre = dialog.frameGeometry().center();
        dialog.move(40, 50);
      },
      false);
  const QRect screen = QApplication::primaryScreen()->geometry();
  EXPECT_LE((centre - screen.center()).manhattanLength(), 8);  // whole-pixel halves
  RunPrint([](TPrintForm& dialog) { EXPECT_EQ(dialog.pos(), QPoint(40, 50)); }, false);
}

TEST_F(PrintingTest, PrintsIntoThePdfFileChosenAndRemembersTheDialogsValues) {
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  Create({QString::fromStdString(WriteDocument("Notes.zbd", {"Skupina:Stranka", "Druha"}))});
  std::filesystem::create_directory(Dir.Path("pdf"));
  Dialogs.SaveAnswers = {Dir.Path("pdf/out")};
  RunPrint([](TPrintForm& dialog) {
    ChoosePdf(dialog);
    dialog.CopyCountUpDown->setValue(2);
    dialog.TopMarginUpDown->setValue(35);
  });
  ASSERT_EQ(Dialogs.SaveRequests.size(), 1u);
  EXPECT_EQ(Dialogs.SaveRequests[0].FileName, "Notes.pdf");
  EXPECT_EQ(Dialogs.SaveRequests[0].InitialDir.toStdString(), Dir.Root().string());
  EXPECT_EQ(PdfFirstLines(Dir, Dir.Path("pdf/out.pdf")),
            (std::vector<std::string>{"Skupina", "Skupina/Stranka", "Druha", "Skupina",
                                      "Skupina/Stranka", "Druha"}));
  EXPECT_EQ(ProgressWindows(), 0u);
  EXPECT_TRUE(Prompts.Asked.empty());
  // The fonts on paper are the window's at their point sizes (set in pixels there), in black.
  EXPECT_EQ(Doc().TitleFont.Size, 14);
  EXPECT_EQ(Doc().TextFont.Size, 10);
  EXPECT_EQ(Doc().TextFont.Name, "Courier New");
  EXPECT_EQ(Doc().TitleFont.Color, 0u);

  // The next time: the values as left, the last file's folder offered, only the active item.
  Dialogs.SaveAnswers = {Dir.Path("active.pdf")};
  Doc().SetActive(1, -1);
  RunPrint([](TPrintForm& dialog) {
    EXPECT_EQ(dialog.CopyCountUpDown->value(), 2);
    EXPECT_EQ(dialog.TopMarginUpDown->value(), 35);
    EXPECT_EQ(dialog.PrintersCombo->currentText(), "PDF");
    dialog.CopyCountUpDown->setValue(1);
    dialog.WhatToPrint->button(1)->click();
  });
  ASSERT_EQ(Dialogs.SaveRequests.size(), 2u);
  EXPECT_EQ(Dialogs.SaveRequests[1].InitialDir.toStdString(), Dir.Path("pdf"));
  EXPECT_EQ(PdfFirstLines(Dir, Dir.Path("active.pdf")), std::vector<std::string>{"Druha"});
}

TEST_F(PrintingTest, NoFileChosenMeansNoJobAndAFailedJobReachesTheMessageBox) {
  Create({QString::fromStdString(WriteDocument("Notes.zbd", {"Skupina"}))});
  Dialogs.SaveAnswers = {std::nullopt};
  RunPrint(ChoosePdf);
  EXPECT_TRUE(Prompts.Asked.empty());

  Dialogs.SaveAnswers = {Dir.Path("no/such/folder/out.pdf")};
  RunPrint(ChoosePdf);
  ASSERT_EQ(ErrorsShown(Prompts), 1u);
  EXPECT_NE(Prompts.Asked[0].Text.find("no/such/folder/out.pdf"), std::string::npos);
  EXPECT_EQ(ProgressWindows(), 0u);
  EXPECT_FALSE(std::filesystem::exists(Dir.Path("no")));
}

}  // namespace
