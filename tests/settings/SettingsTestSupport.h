// A private config folder, home and scripted questions for each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Services.h"
#include "support/EnvOverride.h"
#include "support/ScriptedPrompts.h"
#include "support/TempFiles.h"

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteBytes(path, text);
}

// Every test gets its own config folder through ZABO_CONFIG_HOME and its own home.
class TSettingsTest : public ::testing::Test {
 protected:
  TSettingsTest() {
    Env.Set("ZABO_CONFIG_HOME", Dir.Path("config"));
    Env.Set("HOME", Dir.Path("home"));
    Env.Set("XDG_CONFIG_HOME", std::nullopt);
    Env.Set("XDG_DATA_HOME", std::nullopt);
    std::filesystem::create_directories(Dir.Path("home"));
  }
  std::string HivePath() const { return Dir.Path("config/registry.reg"); }

  TTempDir Dir;
  TEnvOverride Env;
};
