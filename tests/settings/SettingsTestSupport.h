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
#include "support/ScriptedPrompts.h"
#include "support/TempFiles.h"

// Sets environment variables for the test's lifetime and puts the old values back.
class TEnvOverride {
 public:
  void Set(const char* name, const std::optional<std::string>& value) {
    const char* old = ::getenv(name);
    Saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~TEnvOverride() {
    for (auto it = Saved.rbegin(); it != Saved.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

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
