// The options dialog in the real window: what it shows, what OK hands back to the window and its
// settings, what Cancel leaves alone, its enabling rules, the hot key box, the tray's autostart
// entry and the tray's own options mode.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "MainFormFixture.h"
#include "common/HotKeys.h"
#include "options/HotKeyEdit.h"
#include "options/OptionsForm.h"
#include "options/TrayAutoStart.h"
#include "settings/SettingValue.h"
#include "ui/EditorAdapter.h"
#include "ui/ToolbarState.h"
#include "ui/TopPanel.h"

namespace {

class TRecordingTrayLink : public ITrayLink {
 public:
  bool FindTray() override { return true; }
  void SendRecentFiles(const std::vector<std::string>&) override {}
  void SendHotKey(std::int32_t code) override { HotKeys.push_back(code); }
  std::vector<std::int32_t> HotKeys;
};

class OptionsTest : public MainFormTest {
 public:
  // The cases of the tables below script the dialogs and read the window back.
  using MainFormTest::Dialogs;
  using MainFormTest::TreeWidget;
  SettingsStore& S() { return Form->Settings(); }

 protected:
  OptionsTest() {
    // The tray's autostart entry goes to a folder of the test's own.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Dir.Path("xdg")));
  }

  // Opens the dialog, runs the steps on it while it shows, and closes it with OK or Storno.
  // The window's Options returns once the dialog is gone.
  void RunOptions(const std::function<void(TOptionsForm&)>& steps, bool ok = true) {
    RunDialog<TOptionsForm>(steps, ok, [this] { Form->Options(); });
  }

  std::string AutostartDir() { return Dir.Path("xdg") + "/autostart"; }
  void WriteEntry(const std::string& exec) {
    QDir().mkpath(QString::fromStdString(AutostartDir()));
    QFile f(QString::fromStdString(AutostartDir() + "/zabotray.desktop"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[Desktop Entry]\nType=Application\nName=ZaboTray\nExec=" + exec + "\n").c_str());
  }
  // The Exec line of the entry, or "(none)".
  std::string EntryExec() {
    QFile f(QString::fromStdString(AutostartDir() + "/zabotray.desktop"));
    if (!f.open(QIODevice::ReadOnly)) return "(none)";
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.startsWith("Exec=")) return line.mid(5).toStdString();
    return "(no Exec)";
  }
};

// ---- Every option from the dialog to the window and the settings ----

struct TRoundTrip {
  const char* Name;
  std::function<void(OptionsTest&)> Script;  // answers the dialogs will give
  std::function<void(TOptionsForm&)> Change;
  std::function<void(OptionsTest&, TMainForm&)> Check;
};

class OptionsRoundTrip : public OptionsTest, public ::testing::WithParamInterface<TRoundTrip> {};

TEST_P(OptionsRoundTrip, OkHandsTheValueToTheWindowAndItsSettings) {
  Create();
  if (GetParam().Script) GetParam().Script(*this);
  RunOptions(GetParam().Change);
  GetParam().Check(*this, *Form);
}

QFont Font(const char* family, int points, bool bold = false, bool italic = false) {
  QFont f(family, points);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

const TRoundTrip RoundTrips[] = {
    {"EditorFont", [](OptionsTest& t) { t.Dialogs.FontAnswers.push_back(Font("DejaVu Serif", 14, true)); },
     [](TOptionsForm& d) {
       d.ChangeEdiorFontBtn->click();
       EXPECT_EQ(d.EditorFontPanel->text(), "DejaVu Serif, 14 bodů, tučné");
     },
     [](OptionsTest&, TMainForm& f) {
       EXPECT_EQ(f.PageText->font().pointSize(), 14);
       EXPECT_TRUE(f.PageText->font().bold());
       EXPECT_EQ(f.PageText->font().family(), "DejaVu Serif");
     }},
    {"TreeAndTitleFonts",
     [](OptionsTest& t) {
       t.Dialogs.FontAnswers = {Font("DejaVu Sans", 11, false, true), Font("DejaVu Serif", 20)};
     },
     [](TOptionsForm& d) {
       d.ChangeTreeFontBtn->click();
       d.ChangePanelFontBtn->click();
     },
     [](OptionsTest& t, TMainForm& f) {
       EXPECT_EQ(t.TreeWidget().font().pointSize(), 11);
       EXPECT_TRUE(t.TreeWidget().font().italic());
       EXPECT_EQ(f.PageTitle->font().pointSize(), 20);
       // The title keeps its own colour: the font dialog only names the font.
       EXPECT_EQ(SettingToInt(t.S().PropertyValue("PageTitle.Font.Color")), clWindow);
     }},
    {"WordWrapOffGivesBothScrollBars", nullptr,
     [](TOptionsForm& d) { d.WordWrapCheck->setChecked(false); },
     [](OptionsTest&, TMainForm& f) {
       EXPECT_EQ(f.PageText->lineWrapMode(), QPlainTextEdit::NoWrap);
       EXPECT_EQ(f.PageText->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
     }},
    {"WordWrapOnHasNoHorizontalBar", nullptr, [](TOptionsForm& d) { d.WordWrapCheck->setChecked(true); },
     [](OptionsTest&, TMainForm& f) {
       EXPECT_EQ(f.PageText->lineWrapMode(), QPlainTextEdit::WidgetWidth);
       EXPECT_EQ(f.PageText->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
     }},
    {"LogoHidden", nullptr,
     [](TOptionsForm& d) {
       EXPECT_EQ(d.ShowLogoCheck->text(), QStringLiteral("Zobrazovat &logo Zabo"));
       d.ShowLogoCheck->setChecked(false);
     },
     [](OptionsTest&, TMainForm& f) { EXPECT_TRUE(f.TopPanel->LogoPanel->isHidden()); }},
    {"ChecksOfListsConfirmationsFocusAndUndo", nullptr,
     [](TOptionsForm& d) {
       d.ListAutoCompleteCheck->setChecked(false);
       d.ConfirmPageDeletionCheck->setChecked(false);
       d.ConfirmFolderDeletionCheck->setChecked(false);
       d.ChangeFocusOnEditCheck->setChecked(true);
       d.ChangeFocusOnClickCheck->setChecked(true);
       d.ResetUndoAfterSaveCheck->setChecked(true);
     },
     [](OptionsTest& t, TMainForm&) {
       EXPECT_FALSE(t.S().GetBool("ListAutoComplete"));
       EXPECT_FALSE(t.S().GetBool("ConfirmPageDeletion"));
       EXPECT_FALSE(t.S().GetBool("ConfirmFolderDeletion"));
       EXPECT_TRUE(t.S().GetBool("ChangeFocusOnEdit"));
       EXPECT_TRUE(t.S().GetBool("ChangeFocusOnClick"));
       EXPECT_TRUE(t.S().GetBool("ResetUndoAfterSave"));
     }},
    {"StartupFile", [](OptionsTest& t) { t.Dialogs.OpenAnswers.push_back("/data/notes.zbd"); },
     [](TOptionsForm& d) {
       d.OpenFileRadio->click();
       d.FileNameBtn->click();
     },
     [](OptionsTest& t, TMainForm&) {
       EXPECT_EQ(t.S().GetInt("Startup"), 3);
       EXPECT_EQ(t.S().GetString("StartupFile"), "/data/notes.zbd");
       // The chooser is the document chooser, where the main window's open dialog starts.
       ASSERT_EQ(t.Dialogs.OpenRequests.size(), 1u);
       EXPECT_TRUE(t.Dialogs.OpenRequests[0].NameFilters.isEmpty());
     }},
    {"StartupShowDialog", nullptr, [](TOptionsForm& d) { d.ShowDlgRadio->click(); },
     [](OptionsTest& t, TMainForm&) { EXPECT_EQ(t.S().GetInt("Startup"), 1); }},
    {"AutoSaveAndUndoLimit", nullptr,
     [](TOptionsForm& d) {
       d.AutoSaveCheck->click();
       d.AutoSaveTimeoutUpDown->setValue(30);
       d.UndoLimitUpDown->setValue(250);
     },
     [](OptionsTest& t, TMainForm&) {
       EXPECT_TRUE(t.S().GetBool("AutoSave"));
       EXPECT_EQ(t.S().GetInt("AutoSaveTimeout"), 30);
       EXPECT_EQ(t.S().GetInt("UndoLimit"), 250);
     }},
    {"ShortcutTexts", nullptr,
     [](TOptionsForm& d) {
       d.ShortcutTextEdit[0]->setText("HOTOVO");
       d.ShortcutTextEdit[4]->setText("Příliš žluťoučký");
     },
     [](OptionsTest& t, TMainForm&) {
       EXPECT_EQ(t.S().GetString("ShortcutText1"), "HOTOVO");
       EXPECT_EQ(t.S().GetString("ShortcutText5"), "Příliš žluťoučký");
     }},
    {"OneColorBackground", [](OptionsTest& t) { t.Dialogs.ColorAnswers.push_back(QColor(0x12, 0x34, 0x56)); },
     [](TOptionsForm& d) {
       d.OneColorRadio->click();
       d.OneColorPanel->clicked();
     },
     [](OptionsTest& t, TMainForm& f) {
       EXPECT_EQ(t.S().GetInt("PanelBackground"), 0);
       EXPECT_EQ(t.S().GetInt("OneColorColor"), 0x563412);
       // LoadPanelBackground ran: the panel paints the new colour.
       EXPECT_EQ(f.TopPanel->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
     }},
    {"PictureBackground", [](OptionsTest& t) { t.Dialogs.OpenAnswers.push_back("/pics/sky.bmp"); },
     [](TOptionsForm& d) {
       d.BitmapRadio->click();
       d.BitmapFileNameBtn->click();
     },
     [](OptionsTest& t, TMainForm&) {
       EXPECT_EQ(t.S().GetInt("PanelBackground"), 2);
       EXPECT_EQ(t.S().GetString("PanelBitmapFile"), "/pics/sky.bmp");
       ASSERT_EQ(t.Dialogs.OpenRequests.size(), 1u);
       EXPECT_EQ(t.Dialogs.OpenRequests[0].NameFilters, PictureNameFilters());
       EXPECT_EQ(t.Dialogs.OpenRequests[0].FilterIndex, 7);
     }},
};

INSTANTIATE_TEST_SUITE_P(Options, OptionsRoundTrip, ::testing::ValuesIn(RoundTrips),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(OptionsTest, LowIconsRebuildsTheTreeOnlyWhenChanged) {
  Create();
  QSignalSpy resets(&TreeModel(), &QAbstractItemModel::modelReset);
  RunOptions([](TOptionsForm&) {});
  EXPECT_EQ(resets.count(), 0);
  RunOptions([](TOptionsForm& d) { d.LowIconsCheck->setChecked(true); });
  EXPECT_TRUE(S().GetBool("LowIcons"));
  EXPECT_GT(resets.count(), 0);
}

TEST_F(OptionsTest, CancelChangesNothingNotEvenChosenFonts) {
  Create();
  const QFont editorFont = Form->PageText->font();
  std::map<std::string, TSettingValue> before;
  for (const std::string& key : S().DeclaredKeys()) before[key] = S().Value(key);
  Dialogs.FontAnswers = {Font("DejaVu Serif", 20), Font("DejaVu Serif", 20), Font("DejaVu Serif", 20)};
  Dialogs.ColorAnswers = {QColor(Qt::red)};
  Dialogs.OpenAnswers = {"/pics/a.bmp"};
  RunOptions(
      [](TOptionsForm& d) {
        d.ChangeEdiorFontBtn->click();
        d.ChangeTreeFontBtn->click();
        d.ChangePanelFontBtn->click();
        d.WordWrapCheck->setChecked(false);
        d.LowIconsCheck->setChecked(true);
        d.BitmapRadio->click();
        d.BitmapFileNameBtn->click();
        d.UndoLimitUpDown->setValue(5);
        d.ShortcutTextEdit[1]->setText("x");
        d.RunZaboTrayCheck->setChecked(true);
        d.ZaboTrayHotKey->SetHotKey(0x4000 | 'Q');
      },
      false);
  EXPECT_EQ(Form->PageText->font(), editorFont);
  EXPECT_NE(Form->PageText->lineWrapMode(), QPlainTextEdit::NoWrap);
  for (const std::string& key : S().DeclaredKeys())
    EXPECT_EQ(S().Value(key), before[key]) << key;
  EXPECT_EQ(EntryExec(), "(none)");
}

TEST_F(OptionsTest, LoadShowsTheSettings) {
  Preset([](SettingsStore& s) {
    s.SetInt("AutoSaveTimeout", 0);
    s.SetInt("Startup", 2);
    s.SetInt("PanelBackground", 7);  // no such choice: the design default stays
    s.SetInt("GradientColor1", 0x0000FF);
    s.SetString("StartupFile", "/x/y.zbd");
    s.SetInt("UndoLimit", 42);
  });
  Create();
  RunOptions([](TOptionsForm& d) {
    EXPECT_EQ(d.AutoSaveTimeoutUpDown->value(), 10);
    EXPECT_TRUE(d.OpenMRURadio->isChecked());
    EXPECT_TRUE(d.OneColorRadio->isChecked());
    EXPECT_EQ(d.GradientPanel1->Color(), QColor(Qt::red));
    EXPECT_EQ(d.FileNameEdit->text(), "/x/y.zbd");
    EXPECT_EQ(d.UndoLimitUpDown->value(), 42);
    EXPECT_EQ(d.ZaboTrayHotKey->text(), "Ctrl + Shift + X");
    EXPECT_EQ(d.windowTitle(), "Možnosti");
    EXPECT_EQ(d.size(), QSize(502, 256));
    EXPECT_EQ(d.font().pointSize(), 8);
    EXPECT_EQ(d.PageList->count(), 7);
    EXPECT_EQ(d.Notebook->currentIndex(), 0);
  }, false);
}

TEST_F(OptionsTest, NumbersTypedOutsideTheRangesAreClamped) {
  struct TCase {
    const char *Undo, *AutoSave;
    int UndoLimit, Timeout;
  };
  for (TCase c : {TCase{"0", "0", 1, 1}, TCase{"5000", "999", 1000, 120}, TCase{"77", "15", 77, 15}}) {
    SCOPED_TRACE(c.Undo);
    Create();
    RunOptions([&](TOptionsForm& d) {
      d.AutoSaveCheck->setChecked(true);
      d.AutoSaveCheckClick();
      for (auto [box, text] : {std::pair{d.UndoLimitUpDown, c.Undo}, {d.AutoSaveTimeoutUpDown, c.AutoSave}}) {
        QLineEdit* edit = box->findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        EXPECT_EQ(edit->text(), text);
      }
    });
    EXPECT_EQ(S().GetInt("UndoLimit"), c.UndoLimit);
    EXPECT_EQ(S().GetInt("AutoSaveTimeout"), c.Timeout);
  }
}

// ---- Enabling rules ----

TEST_F(OptionsTest, BackgroundChoiceEnablesItsOwnControls) {
  struct TCase {
    QRadioButton* TOptionsForm::*Radio;
    bool One, Gradient, Picture;
  };
  const TCase cases[] = {{&TOptionsForm::OneColorRadio, true, false, false},
                         {&TOptionsForm::GradientRadio, false, true, false},
                         {&TOptionsForm::BitmapRadio, false, false, true}};
  Create();
  RunOptions([&](TOptionsForm& d) {
    for (const TCase& c : cases) {
      (d.*c.Radio)->click();
      EXPECT_EQ(d.OneColorPanel->isEnabled(), c.One);
      EXPECT_EQ(d.GradientPanel1->isEnabled(), c.Gradient);
      EXPECT_EQ(d.GradientPanel2->isEnabled(), c.Gradient);
      EXPECT_EQ(d.BitmapFileNameEdit->isEnabled(), c.Picture);
      EXPECT_EQ(d.BitmapFileNameBtn->isEnabled(), c.Picture);
    }
  }, false);
}

TEST_F(OptionsTest, StartupAutoSaveAndTrayRulesAndTheirFocus) {
  Create();
  RunOptions([](TOptionsForm& d) {
    EXPECT_FALSE(d.FileNameEdit->isEnabled());
    EXPECT_FALSE(d.AutoSaveTimeoutUpDown->isEnabled());
    EXPECT_FALSE(d.ZaboTrayHotKey->isEnabled());
    // Another page shows: the control is enabled but not focused.
    d.OpenFileRadio->click();
    EXPECT_TRUE(d.FileNameEdit->isEnabled());
    EXPECT_TRUE(d.FileNameBtn->isEnabled());
    EXPECT_NE(d.focusWidget(), d.FileNameEdit);
    d.PageList->setCurrentRow(TOptionsForm::MiscPage);
    EXPECT_EQ(d.Notebook->currentIndex(), TOptionsForm::MiscPage);
    d.AutoSaveCheck->click();
    EXPECT_TRUE(d.AutoSaveTimeoutUpDown->isEnabled());
    EXPECT_EQ(d.focusWidget(), d.AutoSaveTimeoutUpDown);
    d.AutoSaveCheck->click();
    EXPECT_FALSE(d.AutoSaveTimeoutUpDown->isEnabled());
    d.PageList->setCurrentRow(TOptionsForm::TrayPage);
    d.RunZaboTrayCheck->click();
    EXPECT_TRUE(d.ZaboTrayHotKey->isEnabled());
    EXPECT_EQ(d.focusWidget(), d.ZaboTrayHotKey);
    d.CreateNewRadio->click();
    EXPECT_FALSE(d.FileNameEdit->isEnabled());
  }, false);
}

// ---- The hot key ----

TEST_F(OptionsTest, HotKeyBoxTakesOneKeyWithModifiersAndRefusesTheRest) {
  Create();
  RunOptions([](TOptionsForm& d) {
    THotKeyEdit* box = d.ZaboTrayHotKey;
    d.RunZaboTrayCheck->click();
    QTest::keyClick(box, Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(box->HotKey(), 0x74 | 0x4000 | 0x8000);
    EXPECT_EQ(box->text(), "Ctrl + Alt + F5");
    QTest::keyClick(box, Qt::Key_5, Qt::KeypadModifier | Qt::ShiftModifier);
    EXPECT_EQ(box->HotKey(), 0x65 | 0x2000);
    QTest::keyClick(box, Qt::Key_Exclam, Qt::ShiftModifier);  // Shift+1 on a US layout
    EXPECT_EQ(box->HotKey(), '1' | 0x2000);
    QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(box->HotKey(), 0x09 | 0x4000);
    for (auto [key, mods] : {std::pair{Qt::Key_X, Qt::KeyboardModifiers(Qt::MetaModifier)},
                             {Qt::Key_VolumeUp, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
      QTest::keyClick(box, key, mods);
      EXPECT_EQ(box->text(), THotKeyEdit::RefusedHint);
      EXPECT_EQ(box->HotKey(), 0x09 | 0x4000);
    }
    QTest::keyClick(box, Qt::Key_Q, Qt::ControlModifier);
  });
  EXPECT_EQ(S().GetInt("ZaboTrayHotKey"), 0x4000 | 'Q');
}

// The keys the dialog needs keep their work while the box has the focus (ticking the tray's box
// puts it there); with Shift, Ctrl or Alt they are hot keys like any other key.
TEST_F(OptionsTest, TheHotKeyBoxLeavesEnterEscapeAndTabToTheDialog) {
  enum TAfter { Confirmed, Cancelled, MovedOn, Held };
  struct TCase {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    TAfter After;
    std::int32_t HotKey;  // what the box holds afterwards
  };
  const std::int32_t stored = 0x6058;  // Ctrl+Shift+X, the design value
  const TCase cases[] = {
      {"Enter confirms", Qt::Key_Return, Qt::NoModifier, Confirmed, stored},
      {"keypad Enter confirms", Qt::Key_Enter, Qt::KeypadModifier, Confirmed, stored},
      {"Escape cancels", Qt::Key_Escape, Qt::NoModifier, Cancelled, stored},
      {"Tab moves on", Qt::Key_Tab, Qt::NoModifier, MovedOn, stored},
      {"Shift+Tab moves back", Qt::Key_Backtab, Qt::ShiftModifier, MovedOn, stored},
      {"Ctrl+Enter is a hot key", Qt::Key_Return, Qt::ControlModifier, Held, 0x0D | 0x4000},
      {"Shift+Escape is a hot key", Qt::Key_Escape, Qt::ShiftModifier, Held, 0x1B | 0x2000},
      {"Alt+Tab is a hot key", Qt::Key_Tab, Qt::AltModifier, Held, 0x09 | 0x8000},
      {"Ctrl+Shift+Tab is a hot key", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier,
       Held, 0x09 | 0x4000 | 0x2000},
  };
  Create();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QFile::remove(QString::fromStdString(TrayAutostartEntryPath()));
    std::optional<TAfter> after;
    std::int32_t held = 0;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TOptionsForm*>(QApplication::activeModalWidget());
      if (!d) return;
      d->PageList->setCurrentRow(TOptionsForm::TrayPage);
      d->RunZaboTrayCheck->click();
      THotKeyEdit* box = d->ZaboTrayHotKey;
      if (d->focusWidget() != box) {
        ADD_FAILURE() << "the box has no focus";
        d->CancelBtn->click();
        return;
      }
      QTest::keyClick(box, c.Key, c.Mods);
      held = box->HotKey();
      if (!d->isVisible()) return;
      after = d->focusWidget() != box ? MovedOn : Held;
      d->CancelBtn->click();
    });
    Form->Options();
    // Only OK writes the autostart entry the tick asked for.
    if (!after) after = IsTrayAutoStart(Form->TrayProgramPath) ? Confirmed : Cancelled;
    EXPECT_EQ(*after, c.After);
    EXPECT_EQ(held, c.HotKey);
    // A key the dialog keeps never reaches the settings.
    EXPECT_EQ(S().GetInt("ZaboTrayHotKey"), stored);
  }
}

TEST_F(OptionsTest, NewHotKeyGoesToTheRunningTrayAndAnUnchangedOneDoesNot) {
  TRecordingTrayLink tray;
  TrayLink = &tray;
  Create();
  ASSERT_TRUE(Form->TrayFound);
  RunOptions([](TOptionsForm&) {});
  EXPECT_TRUE(tray.HotKeys.empty());
  RunOptions([](TOptionsForm& d) { d.ZaboTrayHotKey->SetHotKey(0x8000 | 0x70); });
  EXPECT_EQ(tray.HotKeys, std::vector<std::int32_t>{0x8000 | 0x70});
  EXPECT_EQ(S().GetInt("ZaboTrayHotKey"), 0x8000 | 0x70);
}

// ---- ZaboTray's autostart entry ----

TEST_F(OptionsTest, AutostartEntryIsOursOnlyWhenItNamesThisTrayExactly) {
  Create();
  const std::string tray = Form->TrayProgramPath;
  struct TCase {
    const char* Name;
    std::optional<std::string> Exec;  // the entry found; nothing: the folder is empty
    bool Shown;
    bool Tick;
    std::string After;
  };
  std::string upper = QString::fromStdString(tray).toUpper().toStdString();
  const TCase cases[] = {
      {"ours", tray, true, true, tray},
      {"ours, unticked", tray, true, false, "(none)"},
      {"another folder", "/elsewhere/zabotray", false, true, tray},
      {"other letter case", upper, false, true, tray},
      {"no entry", std::nullopt, false, true, tray},
      {"no entry, left unticked", std::nullopt, false, false, "(none)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QDir(QString::fromStdString(AutostartDir())).removeRecursively();
    QDir().mkpath(QString::fromStdString(AutostartDir()));
    if (c.Exec) WriteEntry(*c.Exec);
    RunOptions([&](TOptionsForm& d) {
      EXPECT_EQ(d.RunZaboTrayCheck->isChecked(), c.Shown);
      d.RunZaboTrayCheck->setChecked(c.Tick);
    });
    EXPECT_EQ(EntryExec(), c.After);
    EXPECT_EQ(IsTrayAutoStart(tray), c.Tick);
  }
}

// A fresh account has no autostart folder: the tick creates it and shows at the next opening.
// Only a folder that cannot be made is reported, and the tick then shows what is there.
TEST_F(OptionsTest, TheAutostartFolderIsCreatedAndOnlyAFailureIsReported) {
  Create();
  ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(AutostartDir())));
  RunOptions([](TOptionsForm& d) { d.RunZaboTrayCheck->setChecked(true); });
  EXPECT_EQ(EntryExec(), Form->TrayProgramPath);
  EXPECT_TRUE(Prompts.Asked.empty());
  RunOptions([](TOptionsForm& d) { EXPECT_TRUE(d.RunZaboTrayCheck->isChecked()); }, false);

  // A file stands where the folder would be.
  QDir(QString::fromStdString(AutostartDir())).removeRecursively();
  WriteBytes(AutostartDir(), "not a folder");
  RunOptions([](TOptionsForm& d) { d.RunZaboTrayCheck->setChecked(true); });
  ASSERT_EQ(ErrorsShown(Prompts), 1u);
  EXPECT_EQ(Prompts.Asked[0].Text, "Soubor „" + AutostartDir() +
                                       "/zabotray.desktop“ pro spouštění ZaboTray po přihlášení "
                                       "nelze zapsat.");
  RunOptions([](TOptionsForm& d) { EXPECT_FALSE(d.RunZaboTrayCheck->isChecked()); }, false);
  // Unticking where there is nothing to remove says nothing.
  RunOptions([](TOptionsForm& d) { d.RunZaboTrayCheck->setChecked(false); });
  EXPECT_EQ(ErrorsShown(Prompts), 1u);
}

TEST_F(OptionsTest, AutostartPathWithSpacesAndQuotesReadsBackExactly) {
  QDir().mkpath(QString::fromStdString(AutostartDir()));
  for (std::string path : {"/opt/my apps/zabotray", "/opt/a\"b\\c/$zabotray"}) {
    ASSERT_TRUE(SetTrayAutoStart(path, true));
    EXPECT_TRUE(IsTrayAutoStart(path)) << EntryExec();
    EXPECT_EQ(EntryExec().front(), '"');
  }
}

// ---- Tray options mode, help, and what a restart keeps ----

TEST_F(OptionsTest, TrayOptionsModeShowsOnlyTheTrayPage) {
  Create({"-zabotrayoptions"});
  Form->TrayOptionsMode = true;
  RunOptions([](TOptionsForm& d) {
    EXPECT_EQ(d.width(), 332);
    EXPECT_EQ(d.ContainerPanel->x(), -2);
    EXPECT_TRUE(d.PageList->isHidden());
    EXPECT_EQ(d.Notebook->currentIndex(), TOptionsForm::TrayPage);
    EXPECT_EQ(d.windowTitle(), "ZaboTray - Možnosti");
    EXPECT_EQ(d.focusWidget(), d.RunZaboTrayCheck);
    EXPECT_FALSE(d.ZaboTrayHotKey->isEnabled());
  }, false);
}

// The tray's options never show the window: a floating toolbar stays floating where it was,
// and the window's place stays, whichever button closes the dialog.
TEST_F(OptionsTest, TrayOptionsModeLeavesTheToolbarsAndTheWindowWhereTheyWere) {
  const std::string barKey = "Software\\Vantorel\\Zabo\\1.90\\TreeBar";
  TToolbarState floating;
  floating.DockedTo = "+";
  floating.LastDock = "LeftDock";
  floating.FloatLeft = 310;
  floating.FloatTop = 220;
  const std::pair<const char*, std::uint32_t> placement[] = {
      {"Left", 17}, {"Top", 23}, {"Width", 640}, {"Height", 410}, {"State", 2}};
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Storno");
    WriteToolbarState(*Registry, barKey, floating);
    for (const auto& [name, value] : placement)
      Registry->WriteValue(FormKey, name, TRegValue::DWord(value));
    Registry->Flush();
    Create({"-zabotrayoptions"});
    Form->TrayOptionsMode = true;
    RunOptions([](TOptionsForm&) {}, ok);
    Form.reset();
    TRegistry registry(Dir.Path("registry.reg"));
    const std::optional<TToolbarState> kept = ReadToolbarState(registry, barKey);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->DockedTo, "+");
    EXPECT_EQ(kept->LastDock, "LeftDock");
    EXPECT_EQ(kept->FloatLeft, 310);
    EXPECT_EQ(kept->FloatTop, 220);
    for (const auto& [name, value] : placement) {
      const std::optional<TRegValue> stored = registry.ReadValue(FormKey, name);
      ASSERT_TRUE(stored) << name;
      EXPECT_EQ(*stored, TRegValue::DWord(value)) << name;
    }
  }
}

TEST_F(OptionsTest, HelpOpensTheManualBesideTheProgram) {
  Create();
  RunOptions([](TOptionsForm& d) { d.HelpBtn->click(); }, false);
  ASSERT_EQ(Shell.Files.size(), 1u);
  EXPECT_EQ(Shell.Files[0], (QCoreApplication::applicationDirPath() + "/help/manual.htm").toStdString());
}

TEST_F(OptionsTest, EditorFontAndPicturePanelAreKeptOverARestart) {
  Create();
  Dialogs.FontAnswers.push_back(Font("DejaVu Serif", 16, false, true));
  Dialogs.OpenAnswers.push_back(Dir.Path("pics/sky.gif"));
  Dialogs.ColorAnswers.push_back(QColor(1, 2, 3));
  Dialogs.CustomColors = {"#010203", "#ffffff"};
  RunOptions([](TOptionsForm& d) {
    d.ChangeEdiorFontBtn->click();
    d.GradientRadio->click();
    d.GradientPanel2->clicked();
    d.BitmapRadio->click();
    d.BitmapFileNameBtn->click();
  });
  Restart();
  EXPECT_EQ(Form->PageText->font().family(), "DejaVu Serif");
  EXPECT_EQ(Form->PageText->font().pointSize(), 16);
  EXPECT_TRUE(Form->PageText->font().italic());
  EXPECT_EQ(S().GetInt("PanelBackground"), 2);
  Dialogs.OpenAnswers.push_back(std::nullopt);
  RunOptions([&](TOptionsForm& d) {
    EXPECT_EQ(d.EditorFontPanel->text(), "DejaVu Serif, 16 bodů, kurzíva");
    EXPECT_TRUE(d.BitmapRadio->isChecked());
    EXPECT_EQ(d.BitmapFileNameEdit->text().toStdString(), Dir.Path("pics/sky.gif"));
    EXPECT_EQ(d.GradientPanel2->Color(), QColor(1, 2, 3));
    d.BitmapFileNameBtn->click();
  }, false);
  // The picture chooser starts in the folder of the last picture; the custom colours are kept.
  ASSERT_EQ(Dialogs.OpenRequests.size(), 2u);
  EXPECT_EQ(Dialogs.OpenRequests[1].InitialDir.toStdString(), Dir.Path("pics"));
  auto store = CreateOptionsFormStore(*Registry);
  store->LoadSettings();
  EXPECT_EQ(std::get<std::vector<std::string>>(store->PropertyValue("ColorDlg.CustomColors.Strings")),
            (std::vector<std::string>{"#010203", "#ffffff"}));
}

TEST(FontDescription, NameSizeAndStyleInWords) {
  struct TCase {
    QFont Font;
    const char* Text;
  };
  QFont all("Courier New", 10);
  all.setBold(true);
  all.setItalic(true);
  all.setUnderline(true);
  const TCase cases[] = {{Font("Courier New", 10, true), "Courier New, 10 bodů, tučné"},
                         {Font("Tahoma", 8), "Tahoma, 8 bodů"},
                         {all, "Courier New, 10 bodů, tučné, kurzíva, podtržené"}};
  for (const TCase& c : cases) EXPECT_EQ(FontDescription(c.Font), c.Text);
}

}  // namespace
