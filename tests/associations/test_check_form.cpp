// The association dialog: its two layouts, what it shows, and what OK and Cancel do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "associations/FACheckForm.h"
#include "associations/FileAssociations.h"
#include "support/ActiveWindow.h"
#include "platform/Registry.h"
#include "support/TempFiles.h"

namespace {

// What the dialog looked like when it was shown.
struct TSeen {
  int Shown = 0;
  QSize Size;
  int PanelTop = -1;
  bool FirstTextVisible = false;
  QString FirstText, SecondText, Title;
  QStringList Row, Headers;
  std::vector<int> ColumnWidths;
  bool Ticked = false, IconShown = false, TestChecked = false, Sortable = true;
  bool StartupCheckWhileShown = false;
  QWidget* Focus = nullptr;
  bool ViewHasFocus = false;
  bool CheckTextFits = false;
};

}  // namespace

class CheckFormTest : public ::testing::Test {
 protected:
  CheckFormTest() {
    Assoc.Folders = {Dir.Path("data"), Dir.Path("config")};
    Assoc.ProgramPath = Dir.Path("bin/zabo");
    Assoc.ApplicationTitle = "Zabo";
    // The user looks, then changes what Change says and presses OK or Cancel.
    Assoc.RunDialog = [this](TCheckForm& form) {
      form.show();
      MakeActiveWindow(&form);
      QTest::qWait(0);
      ++Seen.Shown;
      Seen.Size = form.size();
      Seen.PanelTop = form.ContainerPanel->y();
      Seen.FirstTextVisible = form.PromptLabel1->isVisibleTo(&form);
      Seen.FirstText = form.PromptLabel1->text();
      Seen.SecondText = form.PromptLabel2->text();
      Seen.Title = form.windowTitle();
      QTreeWidgetItem* item = form.AssocView->topLevelItem(0);
      Seen.Row = {item->text(0), item->text(1)};
      Seen.Headers = {form.AssocView->headerItem()->text(0), form.AssocView->headerItem()->text(1)};
      Seen.ColumnWidths = {form.AssocView->columnWidth(0), form.AssocView->columnWidth(1)};
      Seen.Sortable =
          form.AssocView->isSortingEnabled() || form.AssocView->header()->sectionsClickable();
      Seen.Ticked = item->checkState(0) == Qt::Checked;
      Seen.IconShown = !item->icon(0).isNull();
      Seen.TestChecked = form.TestAssocCheck->isChecked();
      Seen.StartupCheckWhileShown = Assoc.StartupCheck();
      Seen.ViewHasFocus = form.focusWidget() == form.AssocView;
      Seen.CheckTextFits =
          form.TestAssocCheck->width() >= form.TestAssocCheck->sizeHint().width() &&
          form.TestAssocCheck->geometry().right() < form.width();
      if (Tick) item->setCheckState(0, *Tick ? Qt::Checked : Qt::Unchecked);
      if (TestOnStart) form.TestAssocCheck->setChecked(*TestOnStart);
      (Ok ? form.OkBtn : form.CancelBtn)->click();
      return form.result() == QDialog::Accepted;
    };
  }

  const TAssociation& Type() { return Assoc.Associations().front(); }

  TTempDir Dir;
  TRegistry Registry{Dir.Path("registry.reg")};
  TFileAssociations Assoc{Registry};
  TSeen Seen;
  std::optional<bool> Tick, TestOnStart;
  bool Ok = true;
};

TEST_F(CheckFormTest, StartupTestShowsTheFirstTextAndTheMenuCommandCoversIt) {
  const QString first =
      "Aplikace Zabo zjistila, že některé typy souborů nejsou k ní asociovány. To znamená, že "
      "je například nemůžete otvírat ze správce souborů dvojklikem myší.";
  struct TCase {
    const char* Name;
    bool Startup;
    int Height;
    int PanelTop;
  } cases[] = {{"start-up test", true, 264, 48}, {"menu command", false, 216, 0}};
  for (const TCase& c : cases) {
    Seen = {};
    Ok = false;
    if (c.Startup)
      Assoc.RunStartupTest();
    else
      Assoc.ShowCheckDialog();
    ASSERT_EQ(Seen.Shown, 1) << c.Name;
    EXPECT_EQ(Seen.Size.height(), c.Height) << c.Name;
    // The design width, wider only where the desktop's font needs it for the check box.
    EXPECT_GE(Seen.Size.width(), 336) << c.Name;
    EXPECT_TRUE(Seen.CheckTextFits) << c.Name;
    EXPECT_EQ(Seen.PanelTop, c.PanelTop) << c.Name;
    EXPECT_EQ(Seen.FirstTextVisible, c.Startup) << c.Name;
    EXPECT_EQ(Seen.StartupCheckWhileShown, c.Startup) << c.Name;
    EXPECT_FALSE(Assoc.StartupCheck()) << c.Name;
    EXPECT_EQ(Seen.FirstText, first);
    EXPECT_EQ(Seen.SecondText, "Zaškrtněte typy souborů, které chcete asociovat s aplikací Zabo.");
    EXPECT_EQ(Seen.Title, "Asociace typů souborů");
    EXPECT_EQ(Seen.Row, QStringList({"ZBD", "dokument Zabo"}));
    EXPECT_EQ(Seen.Headers, QStringList({"Přípony", "Popis"}));
    EXPECT_EQ(Seen.ColumnWidths[0], 118);
    EXPECT_GE(Seen.ColumnWidths[1], 199);
    EXPECT_FALSE(Seen.Sortable);
    EXPECT_TRUE(Seen.IconShown);
    EXPECT_FALSE(Seen.Ticked);
    EXPECT_TRUE(Seen.TestChecked);
    EXPECT_TRUE(Seen.ViewHasFocus) << c.Name;
  }
}

TEST_F(CheckFormTest, OkRegistersTickedAndUnregistersUntickedTypesAndKeepsTheSwitch) {
  Tick = true;
  TestOnStart = false;
  Assoc.ShowCheckDialog();
  EXPECT_TRUE(Assoc.IsAssociated(Type()));
  EXPECT_FALSE(Assoc.CheckOnAppStart());

  Tick = std::nullopt;
  TestOnStart = true;
  Assoc.ShowCheckDialog();
  EXPECT_TRUE(Seen.Ticked) << "a registered type is shown ticked";
  EXPECT_FALSE(Seen.TestChecked);
  EXPECT_TRUE(Assoc.IsAssociated(Type())) << "OK on a ticked type keeps it";
  EXPECT_TRUE(Assoc.CheckOnAppStart());

  Tick = false;
  Assoc.ShowCheckDialog();
  EXPECT_FALSE(Assoc.IsAssociated(Type()));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Assoc.PackagePath(Type()))));
}

TEST_F(CheckFormTest, CancelChangesNothing) {
  Ok = false;
  Tick = true;
  TestOnStart = false;
  Assoc.ShowCheckDialog();
  EXPECT_FALSE(Assoc.IsAssociated(Type()));
  EXPECT_TRUE(Assoc.CheckOnAppStart());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Dir.Path("data"))));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Dir.Path("config"))));
}

TEST_F(CheckFormTest, StartupTestOpensTheDialogOnlyWhenSwitchedOnAndSomethingIsMissing) {
  // The package's layout beside the program: bin/zabo, share/applications, share/mime.
  const std::string share = Dir.Path("share");
  std::filesystem::create_directories(Dir.Path("bin"));
  auto install = [&](bool installed) {
    std::filesystem::remove_all(share);
    if (!installed) return;
    std::filesystem::create_directories(share + "/applications");
    std::filesystem::create_directories(share + "/mime/application");
    WriteBytes(share + "/applications/zabo.desktop", "[Desktop Entry]\n");
    WriteBytes(share + "/mime/application/x-zabo-document.xml", "<mime-type/>\n");
  };
  struct TCase {
    const char* Name;
    bool CheckOnStart;
    bool Registered;
    bool Installed;
    const char* UsersDefault;  // in the user's mimeapps.list, or none
    int Shown;
  } cases[] = {
      {"switched off", false, false, false, nullptr, 0},
      {"all in place", true, true, false, nullptr, 0},
      {"type missing", true, false, false, nullptr, 1},
      {"installed with the program", true, false, true, nullptr, 0},
      {"installed, the user's default is Zabo", true, false, true, "zabo.desktop", 0},
      {"installed, the user's default is another program", true, false, true, "x.desktop", 1},
  };
  for (const TCase& c : cases) {
    if (c.Registered)
      Assoc.RegisterAssociation(Type());
    else
      Assoc.UnregisterAssociation(Type());
    install(c.Installed);
    if (c.UsersDefault) {
      std::filesystem::create_directories(Dir.Path("config"));
      WriteBytes(Assoc.MimeAppsPath(), std::string("[Default Applications]\n"
                                                   "application/x-zabo-document=") +
                                           c.UsersDefault + ";\n");
    }
    Assoc.SetCheckOnAppStart(c.CheckOnStart);
    Seen = {};
    Ok = false;
    Assoc.RunStartupTest();
    EXPECT_EQ(Seen.Shown, c.Shown) << c.Name;
  }
}
