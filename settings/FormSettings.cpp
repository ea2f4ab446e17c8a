/*
 * Builds the default settings of three forms and a settings store for each form from them. Each
 * list of defaults is a function-local static, built on the first call and returned by reference
 * after that. MakeStore hands named entries to Declare and property paths to DeclareProperty. The
 * main form's store gets both kinds of entry, while the options and print form stores get property
 * entries only.
 */
#include "FormSettings.h"

#include "common/CommonConsts.h"

namespace {

using L = std::vector<std::string>;

// Appends seven entries whose keys start with "<control>.Font.": the caller's name, height, size,
// color and charset, then a fixed pitch of "fpDefault" and an empty style. For example, "PageText"
// with height -13 gives the key "PageText.Font.Height" with the value -13.
void AddFont(TSettingDeclarations& d, const std::string& control, const char* name,
             std::int32_t height, std::int32_t size, std::int32_t color, std::int32_t charset) {
  const std::string f = control + ".Font.";
  d.push_back({f + "Name", std::string(name)});
  d.push_back({f + "Height", height});
  d.push_back({f + "Size", size});
  d.push_back({f + "Color", color});
  d.push_back({f + "Charset", charset});
  d.push_back({f + "Pitch", std::string("fpDefault")});
  d.push_back({f + "Style", std::string()});
}

// Named entries are declared first and property entries second, each in list order. An empty list
// declares nothing of its kind.
std::unique_ptr<SettingsStore> MakeStore(TRegistry& registry, const char* name,
                                         SettingsStore::TOptions options,
                                         const TSettingDeclarations& named,
                                         const TSettingDeclarations& props) {
  auto store = std::make_unique<SettingsStore>(registry, name, options);
  for (const auto& [key, value] : named) store->Declare(key, value);
  for (const auto& [path, value] : props) store->DeclareProperty(path, value);
  return store;
}

}  // namespace

const TSettingDeclarations& MainFormNamedSettings() {
  // The static is initialized once, even with concurrent first calls, and the returned reference
  // stays valid for the rest of the program.
  static const TSettingDeclarations d = {
      {"ListAutoComplete", true},
      {"ConfirmPageDeletion", true},
      {"ConfirmFolderDeletion", true},
      {"LowIcons", false},
      {"AutoSave", false},
      {"AutoSaveTimeout", 10},
      {"Startup", 0},
      {"StartupFile", std::string()},
      {"ZaboTrayHotKey", CommonConsts::DefaultHotKey},
      {"UndoLimit", 100},
      {"AlwaysOnTop", false},
      {"ShortcutText1", std::string("TODO")},
      {"ShortcutText2", std::string()},
      {"ShortcutText3", std::string()},
      {"ShortcutText4", std::string()},
      {"ShortcutText5", std::string()},
      {"PanelBackground", 1},
      {"OneColorColor", 0},
      {"GradientColor1", 8388608},
      {"GradientColor2", 0},
      {"PanelBitmapFile", std::string()},
      {"ChangeFocusOnClick", false},
      {"ChangeFocusOnEdit", false},
      {"ResetUndoAfterSave", false},
  };
  return d;
}

const TSettingDeclarations& MainFormProperties() {
  // An immediately invoked lambda lets AddFont extend the list before it is frozen as a const
  // static. The 23 entries listed plus three fonts of seven entries each give 44 in all.
  static const TSettingDeclarations d = [] {
    TSettingDeclarations p = {
        {"OpenDlg.InitialDir", std::string()},
        {"SaveDlg.InitialDir", std::string()},
        {"OpenDlg.FilterIndex", 1},
        {"SaveDlg.FilterIndex", 1},
        {"PageTree.Width", 200},
        {"PageTree.Visible", true},
        {"TopPanel.Visible", true},
        {"StatusBar.Visible", true},
        {"LogoPanel.Visible", true},
        {"FileAssociations.CheckOnAppStart", true},
        {"PageText.WordWrap", true},
        {"ReplaceBtn.Visible", false},
        {"ReplaceCombo.Visible", false},
        {"SearchUpItem.Checked", false},
        {"SearchDownItem.Checked", true},
        {"CaseSensitiveItem.Checked", false},
        {"WholeWordsOnlyItem.Checked", false},
        {"FindCombo.Text", std::string()},
        {"ReplaceCombo.Text", std::string()},
        {"FindCombo.Items.Strings", L()},
        {"ReplaceCombo.Items.Strings", L()},
        {"SpellCheckItem.Checked", true},
        {"SpellCheckLanguageItem.Code", std::string()},
    };
    AddFont(p, "PageText", "Courier New", -13, 10, clWindowText, DEFAULT_CHARSET);
    AddFont(p, "PageTree", "Tahoma", -11, 8, clWindowText, DEFAULT_CHARSET);
    AddFont(p, "PageTitle", "Tahoma", -19, 14, clWindow, EASTEUROPE_CHARSET);
    return p;
  }();
  return d;
}

const TSettingDeclarations& OptionsFormProperties() {
  static const TSettingDeclarations d = {
      {"ColorDlg.CustomColors.Strings", L()},
      {"OpenPictureDlg.InitialDir", std::string()},
      {"OpenPictureDlg.FilterIndex", 7},
  };
  return d;
}

const TSettingDeclarations& PrintFormProperties() {
  static const TSettingDeclarations d = {
      {"CopyCountUpDown.Position", 1},     {"TopMarginUpDown.Position", 20},
      {"BottomMarginUpDown.Position", 20}, {"LeftMarginUpDown.Position", 20},
      {"RightMarginUpDown.Position", 20},  {"WhatToPrintGroup.ItemIndex", 0},
      {"PdfSaveDlg.InitialDir", std::string()},
  };
  return d;
}

std::unique_ptr<SettingsStore> CreateMainFormStore(TRegistry& registry) {
  // The main form is the only one with named settings, so only its store takes
  // MainFormNamedSettings.
  return MakeStore(registry, "MainForm", {SettingsStore::TPlacementKind::Full, true, true},
                   MainFormNamedSettings(), MainFormProperties());
}

std::unique_ptr<SettingsStore> CreateOptionsFormStore(TRegistry& registry) {
  // The options are value-initialized with {}, and the named list is empty, so this store declares
  // properties only.
  return MakeStore(registry, "OptionsForm", {}, {}, OptionsFormProperties());
}

std::unique_ptr<SettingsStore> CreatePrintFormStore(TRegistry& registry) {
  // The options are braced in TOptions member order. As with the options form, there are no named
  // settings.
  return MakeStore(registry, "PrintForm", {SettingsStore::TPlacementKind::Position, false, false},
                   {}, PrintFormProperties());
}
