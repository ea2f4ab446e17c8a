// The settings each window of the program keeps: what its store declares, with the defaults the
// program starts from. The windows bind their controls to the property settings.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "settings/SettingsStore.h"

// Colour values of the system colours a control's design value may name (0x80000000 + index).
inline constexpr std::int32_t clWindowText = static_cast<std::int32_t>(0x80000008u);
inline constexpr std::int32_t clWindow = static_cast<std::int32_t>(0x80000005u);
inline constexpr std::int32_t DEFAULT_CHARSET = 1;
inline constexpr std::int32_t EASTEUROPE_CHARSET = 238;

using TSettingDeclarations = std::vector<std::pair<std::string, TSettingValue>>;

// The main window's named settings with their defaults.
const TSettingDeclarations& MainFormNamedSettings();
// The control properties of each window with their design values.
const TSettingDeclarations& MainFormProperties();
const TSettingDeclarations& OptionsFormProperties();
const TSettingDeclarations& PrintFormProperties();

// Stores ready to load: the main window's ("MainForm", with placement and recent files), the
// options dialog's ("OptionsForm", no placement) and the print dialog's ("PrintForm", position
// only).
std::unique_ptr<SettingsStore> CreateMainFormStore(TRegistry& registry);
std::unique_ptr<SettingsStore> CreateOptionsFormStore(TRegistry& registry);
std::unique_ptr<SettingsStore> CreatePrintFormStore(TRegistry& registry);
