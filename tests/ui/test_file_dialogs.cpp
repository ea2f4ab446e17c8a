// Qt's own font and file dialogs as the window runs them, answered the way a user would who
// changes nothing but the name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <iterator>

#include "support/TempFiles.h"
#include "widgets/FileDialogs.h"

namespace {
// Runs `open`, which shows a modal dialog of type Dialog, and lets `answer` close it.
template <class Dialog>
void WhenShown(const std::function<void(Dialog&)>& answer) {
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "the dialog did not show";
    answer(*dialog);
  });
}

bool Installed(const QString& family) {
  return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}
}  // namespace

// OK in the font dialog without touching anything gives the font back: its style (also where the
// family calls the upright style "Book" and lists "Oblique" first) and its family where the
// system has it; a missing family comes back as the one the text was shown in.
TEST(FontDialogTest, ConfirmedUnchangedKeepsStyleAndInstalledFamily) {
  struct {
    const char* Family;
    bool Bold, Italic;
  } cases[] = {
      {"Courier New", false, false},      {"DejaVu Sans Mono", false, false},
      {"DejaVu Sans Mono", true, false},  {"DejaVu Sans Mono", false, true},
      {"DejaVu Sans Mono", true, true},   {"DejaVu Sans", false, false},
      {"Tahoma", true, false},            {"Nimbus Mono PS", false, true},
  };
  TQtFileDialogs dialogs(nullptr);
  int tried = 0;
  for (const auto& c : cases) {
    QFont stored(c.Family, 10);
    stored.setBold(c.Bold);
    stored.setItalic(c.Italic);
    const bool installed = Installed(c.Family);
    SCOPED_TRACE(QStringLiteral("%1 bold %2 italic %3 installed %4")
                     .arg(c.Family)
                     .arg(c.Bold)
                     .arg(c.Italic)
                     .arg(installed)
                     .toStdString());
    const QString shownIn = QFontInfo(stored).family();
    WhenShown<QFontDialog>([](QFontDialog& dialog) { dialog.accept(); });
    std::optional<QFont> chosen = dialogs.ChooseFont(stored);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->italic(), c.Italic);
    EXPECT_EQ(chosen->bold(), c.Bold);
    EXPECT_EQ(chosen->pointSize(), 10);
    EXPECT_EQ(chosen->family(), installed ? QString(c.Family) : shownIn);
    ++tried;
  }
  EXPECT_EQ(tried, static_cast<int>(std::size(cases)));
}

// Storno gives nothing back.
TEST(FontDialogTest, CancelledGivesNothing) {
  TQtFileDialogs dialogs(nullptr);
  WhenShown<QFontDialog>([](QFontDialog& dialog) { dialog.reject(); });
  EXPECT_FALSE(dialogs.ChooseFont(QFont("DejaVu Sans", 10)).has_value());
}

// The name "Zápisník č. 1" typed with the type "*.zbd" is saved as "Zápisník č. 1.zbd"; the
// dialog's overwrite question is about that file, not about the name as typed.
TEST(SaveDialogTest, TheTypesExtensionIsAddedBeforeTheOverwriteQuestion) {
  TTempDir dir;
  TQtFileDialogs dialogs(nullptr);
  TFileDialogRequest request;
  request.InitialDir = QString::fromStdString(dir.Root().string());
  request.FileName = QStringLiteral("Zápisník č. 1");
  request.FilterIndex = 1;
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "the file exists" : "a new file");
    if (exists) WriteBytes(dir.Path("Zápisník č. 1.zbd"), "old");
    QString asked;
    WhenShown<QFileDialog>([&asked](QFileDialog& dialog) {
      // The question, when it comes, is a message box over the dialog: answered Yes.
      QTimer::singleShot(0, [&asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          asked = box->text();
          box->button(QMessageBox::Yes)->click();
        }
      });
      // The Save button's slot; the dialog's own accept() is protected.
      QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
    });
    std::optional<TFileDialogChoice> choice = dialogs.SaveFile(request);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->Path.toStdString(), dir.Path("Zápisník č. 1.zbd"));
    EXPECT_EQ(choice->FilterIndex, 1);
    EXPECT_EQ(asked.contains(QStringLiteral("Zápisník č. 1.zbd")), exists) << asked.toStdString();
  }
}

TEST(SaveDialogTest, TheNameGetsTheChosenTypesExtensionUnlessItHasOneOfTheProgramsOwn) {
  struct {
    const char* Typed;
    int FilterIndex;
    const char* Saved;
  } cases[] = {
      {"/n/Zápisník č. 1", 1, "/n/Zápisník č. 1.zbd"},
      {"/n/Zápisník č. 1", 2, "/n/Zápisník č. 1.cvd"},
      {"/n/Zápisník č. 1", 3, "/n/Zápisník č. 1.txt"},
      {"/n/a.txt", 1, "/n/a.txt"},
      {"/n/a.Zbd", 1, "/n/a.Zbd"},
      {"/n/a.zbd.bak", 1, "/n/a.zbd.bak.zbd"},
      {"/n.d/plain", 4, "/n.d/plain.zbd"},
      {"/n/v1.2", 4, "/n/v1.2"},
      {"/n/.zbd", 1, "/n/.zbd.zbd"},
      {"", 1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithDocumentExt(QString::fromUtf8(c.Typed), c.FilterIndex).toStdString(), c.Saved)
        << c.Typed << " with type " << c.FilterIndex;
}
