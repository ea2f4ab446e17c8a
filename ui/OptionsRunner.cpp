#include "OptionsRunner.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <memory>

#include "AppMainForm.h"
#include "EditorAdapter.h"
#include "PageTree.h"
#include "TopPanel.h"
#include "TrayLink.h"
#include "core/SysErrors.h"
#include "options/HotKeyEdit.h"
#include "options/OptionsForm.h"
#include "options/TrayAutoStart.h"
#include "settings/SettingValue.h"
#include "settings/SettingsStore.h"
#include "widgets/FileDialogs.h"
#include "widgets/FontSettings.h"

namespace {

struct TBoolOption {
  const char* Key;
  QCheckBox* TOptionsForm::*Check;
};

// The check boxes that stand for one named setting each.
constexpr TBoolOption ListAndConfirmOptions[] = {
    {"ListAutoComplete", &TOptionsForm::ListAutoCompleteCheck},
    {"ConfirmPageDeletion", &TOptionsForm::ConfirmPageDeletionCheck},
    {"ConfirmFolderDeletion", &TOptionsForm::ConfirmFolderDeletionCheck},
};
constexpr TBoolOption FocusAndUndoOptions[] = {
    {"ChangeFocusOnEdit", &TOptionsForm::ChangeFocusOnEditCheck},
    {"ChangeFocusOnClick", &TOptionsForm::ChangeFocusOnClickCheck},
    {"ResetUndoAfterSave", &TOptionsForm::ResetUndoAfterSaveCheck},
};

template <std::size_t N>
void LoadChecks(const SettingsStore& settings, TOptionsForm& dialog, const TBoolOption (&options)[N]) {
  for (const TBoolOption& o : options) (dialog.*o.Check)->setChecked(settings.GetBool(o.Key));
}

template <std::size_t N>
void StoreChecks(SettingsStore& settings, TOptionsForm& dialog, const TBoolOption (&options)[N]) {
  for (const TBoolOption& o : options) settings.SetBool(o.Key, (dialog.*o.Check)->isChecked());
}

// The radio of a stored choice; a value out of range leaves the design default.
void CheckChoice(const std::vector<QRadioButton*>& radios, std::int32_t value) {
  if (value >= 0 && value < static_cast<std::int32_t>(radios.size())) radios[value]->setChecked(true);
}

// The chosen radio's index; unchanged when none is chosen.
void StoreChoice(SettingsStore& settings, const char* key, const std::vector<QRadioButton*>& radios) {
  for (std::size_t i = 0; i < radios.size(); ++i)
    if (radios[i]->isChecked()) settings.SetInt(key, static_cast<std::int32_t>(i));
}

std::vector<QRadioButton*> StartupRadios(const TOptionsForm& d) {
  return {d.CreateNewRadio, d.ShowDlgRadio, d.OpenMRURadio, d.OpenFileRadio};
}

std::vector<QRadioButton*> BackgroundRadios(const TOptionsForm& d) {
  return {d.OneColorRadio, d.GradientRadio, d.BitmapRadio};
}

struct TColorOption {
  const char* Key;
  TColorSwatch* TOptionsForm::*Swatch;
};
constexpr TColorOption ColorOptions[] = {
    {"OneColorColor", &TOptionsForm::OneColorPanel},
    {"GradientColor1", &TOptionsForm::GradientPanel1},
    {"GradientColor2", &TOptionsForm::GradientPanel2},
};

QString SettingText(const SettingsStore& settings, const char* key) {
  return QString::fromStdString(settings.GetString(key));
}

}  // namespace

void SetEditorWordWrap(QPlainTextEdit* editor, bool wrap) {
  editor->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  editor->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void LoadOptions(const TMainForm& form, TOptionsForm& d) {
  const SettingsStore& s = form.Settings();
  d.TrayOptionsMode = form.TrayOptionsMode;
  d.EditorFontDlg = form.PageText->font();
  d.TreeFontDlg = form.Tree()->PageTree->font();
  d.PanelFontDlg = form.PageTitle->font();

  d.WordWrapCheck->setChecked(form.PageText->lineWrapMode() != QPlainTextEdit::NoWrap);
  d.ShowLogoCheck->setChecked(!form.TopPanel->LogoPanel->isHidden());
  LoadChecks(s, d, ListAndConfirmOptions);
  d.LowIconsCheck->setChecked(s.GetBool("LowIcons"));
  d.RunZaboTrayCheck->setChecked(IsTrayAutoStart(form.TrayProgramPath));
  d.ZaboTrayHotKey->SetHotKey(s.GetInt("ZaboTrayHotKey"));

  CheckChoice(StartupRadios(d), s.GetInt("Startup"));
  d.FileNameEdit->setText(SettingText(s, "StartupFile"));

  d.AutoSaveCheck->setChecked(s.GetBool("AutoSave"));
  std::int32_t timeout = s.GetInt("AutoSaveTimeout");
  d.AutoSaveTimeoutUpDown->setValue(timeout == 0 ? 10 : timeout);
  d.UndoLimitUpDown->setValue(s.GetInt("UndoLimit"));
  for (int i = 0; i < 5; ++i)
    d.ShortcutTextEdit[i]->setText(SettingText(s, ("ShortcutText" + std::to_string(i + 1)).c_str()));

  CheckChoice(BackgroundRadios(d), s.GetInt("PanelBackground"));
  for (const TColorOption& c : ColorOptions) {
    QColor color = ColorFromSetting(s.GetInt(c.Key));
    (d.*c.Swatch)->SetColor(color.isValid() ? color : QColor(Qt::black));
  }
  d.BitmapFileNameEdit->setText(SettingText(s, "PanelBitmapFile"));
  LoadChecks(s, d, FocusAndUndoOptions);

  d.OpenDlg.InitialDir =
      QString::fromStdString(SettingToString(s.PropertyValue("OpenDlg.InitialDir")));
  d.OpenDlg.FilterIndex = SettingToInt(s.PropertyValue("OpenDlg.FilterIndex"));
}

void ApplyOptions(TMainForm& form, TOptionsForm& d, ITrayLink* trayLink) {
  SettingsStore& s = form.Settings();
  // 1. Fonts. Only family, size and style come from the dialogs: the colour, character set and
  // pitch stay as they are kept in the settings.
  form.PageText->setFont(d.EditorFontDlg);
  form.Tree()->PageTree->setFont(d.TreeFontDlg);
  form.PageTitle->setFont(d.PanelFontDlg);
  // 2.
  bool wrap = d.WordWrapCheck->isChecked();
  form.PageText->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // 3.
  form.TopPanel->LogoPanel->setVisible(d.ShowLogoCheck->isChecked());
  form.TopPanel->SetTitle(form.TopPanel->Title());
  StoreChecks(s, d, ListAndConfirmOptions);
  // 4.
  if (d.LowIconsCheck->isChecked() != s.GetBool("LowIcons")) {
    s.SetBool("LowIcons", d.LowIconsCheck->isChecked());
    form.RebuildTree();
  }
  // 5.
  SetEditorWordWrap(form.PageText, wrap);
  // 6.
  const bool autoStart = d.RunZaboTrayCheck->isChecked();
  if (!SetTrayAutoStart(form.TrayProgramPath, autoStart))
    form.ShowError(Exception(TrayAutoStartError(autoStart)));
  // 7. The tray, when it runs, hears of a new hot key at once; otherwise at its next start.
  std::int32_t hotKey = static_cast<std::uint16_t>(d.ZaboTrayHotKey->HotKey());
  if (hotKey != s.GetInt("ZaboTrayHotKey")) {
    s.SetInt("ZaboTrayHotKey", hotKey);
    if (form.TrayFound && trayLink) trayLink->SendHotKey(hotKey);
  }
  // 8.
  StoreChoice(s, "Startup", StartupRadios(d));
  s.SetString("StartupFile", d.FileNameEdit->text().toStdString());
  // 9.
  s.SetBool("AutoSave", d.AutoSaveCheck->isChecked());
  s.SetInt("AutoSaveTimeout", d.AutoSaveTimeout());
  s.SetInt("UndoLimit", d.UndoLimit());
  // 10.
  for (int i = 0; i < 5; ++i)
    s.SetString("ShortcutText" + std::to_string(i + 1), d.ShortcutTextEdit[i]->text().toStdString());
  // 11.
  StoreChoice(s, "PanelBackground", BackgroundRadios(d));
  for (const TColorOption& c : ColorOptions) s.SetInt(c.Key, ColorToSetting((d.*c.Swatch)->Color()));
  s.SetString("PanelBitmapFile", d.BitmapFileNameEdit->text().toStdString());
  form.TopPanel->LoadPanelBackground();
  // 12.
  StoreChecks(s, d, FocusAndUndoOptions);
}

bool RunOptions(TMainForm& form, const TOptionsServices& services) {
  // 13. The dialog goes whichever button closed it; its own store saves as it goes.
  auto dialog = std::make_unique<TOptionsForm>(*services.Registry, *services.Dialogs,
                                               *services.Shell, &form);
  LoadOptions(form, *dialog);
  if (dialog->exec() != QDialog::Accepted) return false;
  ApplyOptions(form, *dialog, services.TrayLink);
  return true;
}
