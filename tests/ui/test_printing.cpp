// The window's printing commands: the print dialog, its remembered values, printing into a PDF
// file through the dialog's "PDF" entry, and errors of the job.
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "MainFormFixture.h"
#include "printing/ZBPrintForm.h"
#include "printing/ZBPrintingForm.h"
#include "support/PdfText.h"
#include "ui/EditorAdapter.h"
#include "ui/ToolBars.h"
#include "widgets/Tahoma.h"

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

// What a user does while the progress shows: each reaches the window the way it would from the
// keyboard, the mouse or the window manager.
struct TJobInput {
  const char* Name;
  std::function<void()> Send;
};

TEST_F(PrintingTest, TheWindowTakesNoInputWhileTheJobRunsAndTheDocumentStaysAsItWas) {
  // Enough sheets that the job spans many turns of the event loop.
  std::vector<std::string> groups;
  for (int g = 0; g < 40; ++g) groups.push_back("Skupina" + std::to_string(g) + ":a,b,c,d,e,f,g,h,i");
  Create({QString::fromStdString(WriteDocument("Big.zbd", groups))});
  Form->show();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  QTest::keyClicks(Form->PageText, "ab");  // something to undo, and unsaved
  const std::string model = ModelPicture();
  const std::size_t undoEntries = Doc().UndoList().size();
  const QString text = Form->PageText->toPlainText();
  ASSERT_EQ(undoEntries, 1u);
  ASSERT_TRUE(Doc().Modified());

  const std::vector<TJobInput> inputs = {
      {"Ctrl+N", [this] {
         QTest::keyClick(Form->PageText, Qt::Key_N, Qt::ControlModifier);
       }},
      {"Nový on the toolbar", [this] {
         QWidget* button = Form->StandardBar()->widgetForAction(Form->StandardBar()->NewBtn);
         QTest::mouseClick(button, Qt::LeftButton);
       }},
      {"Delete in the tree", [this] {
         TreeWidget().setFocus();
         QTest::keyClick(&TreeWidget(), Qt::Key_Delete);
       }},
      {"Ctrl+Z", [this] {
         QTest::keyClick(Form->PageText, Qt::Key_Z, Qt::ControlModifier);
       }},
      {"a click on another group", [this] {
         QWidget* viewport = TreeWidget().viewport();
         QTest::mouseClick(viewport, Qt::LeftButton, {},
                           TreeWidget().visualRect(ItemAt(3)).center());
       }},
      {"typing", [this] { QTest::keyClicks(Form->PageText, "xyz"); }},
      {"Ctrl+Q", [this] {
         QTest::keyClick(Form->PageText, Qt::Key_Q, Qt::ControlModifier);
       }},
      {"the window's close button", [this] {
         EXPECT_FALSE(Form->close()) << "the window closed under the job";
       }},
  };
  std::size_t sent = 0;
  std::vector<std::string> outsideTheJob;
  QTimer sender;
  sender.setInterval(0);
  QObject::connect(&sender, &QTimer::timeout, [&] {
    if (ProgressWindows() == 0) return;  // the print dialog is still open
    const TJobInput& input = inputs[sent++];
    input.Send();
    if (ProgressWindows() == 0) outsideTheJob.push_back(input.Name);
    if (sent == inputs.size()) sender.stop();
  });
  sender.start();

  Dialogs.SaveAnswers = {Dir.Path("big.pdf")};
  RunPrint(ChoosePdf);

  EXPECT_EQ(sent, inputs.size()) << "the job ended before every input was sent";
  EXPECT_TRUE(outsideTheJob.empty()) << testing::PrintToString(outsideTheJob);
  EXPECT_EQ(ModelPicture(), model);
  EXPECT_EQ(Doc().UndoList().size(), undoEntries);
  EXPECT_EQ(Form->PageText->toPlainText(), text);
  EXPECT_TRUE(Doc().Modified());
  EXPECT_TRUE(Form->isVisible());
  EXPECT_TRUE(Prompts.Asked.empty());
  EXPECT_EQ(ProgressWindows(), 0u);
  if (HavePdfToText()) {
    EXPECT_EQ(PdfFirstLines(Dir, Dir.Path("big.pdf")).size(), 400u);
  }

  // After the job the window answers again (a window manager gives it the focus back).
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  QTest::keyClick(Form->PageText, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Doc().UndoList().size(), 0u);
}

}  // namespace
