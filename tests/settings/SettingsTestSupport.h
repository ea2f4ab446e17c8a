// A private config folder, home and scripted questions for each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/Services.h"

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

class TTempDir {
 public:
  TTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zabo-settings-XXXXXX").string();
    Path = ::mkdtemp(pattern.data());
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  std::string operator/(const std::string& name) const { return Path + "/" + name; }
  std::string Path;
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Answers questions from a script and remembers what was asked.
class TScriptedPrompts : public IPrompts {
 public:
  struct TQuestion {
    std::string Text, Caption;
    TMsgIcon Icon;
    TMsgButtons Buttons;
  };
  explicit TScriptedPrompts(std::deque<TMsgResult> answers = {}) : Answers(std::move(answers)) {}
  TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                        TMsgButtons buttons) override {
    Asked.push_back({text, caption, icon, buttons});
    if (Answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return TMsgResult::No;
    }
    TMsgResult r = Answers.front();
    Answers.pop_front();
    return r;
  }
  void Beep() override {}
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& q : Asked) t.push_back(q.Text);
    return t;
  }
  std::deque<TMsgResult> Answers;
  std::vector<TQuestion> Asked;
};

// Every test gets its own config folder through ZABO_CONFIG_HOME and its own home.
class TSettingsTest : public ::testing::Test {
 protected:
  TSettingsTest() {
    Env.Set("ZABO_CONFIG_HOME", Dir / "config");
    Env.Set("HOME", Dir / "home");
    Env.Set("XDG_CONFIG_HOME", std::nullopt);
    Env.Set("XDG_DATA_HOME", std::nullopt);
    std::filesystem::create_directories(Dir / "home");
  }
  std::string HivePath() const { return Dir / "config/registry.reg"; }

  TTempDir Dir;
  TEnvOverride Env;
};
