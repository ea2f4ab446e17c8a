// Locked documents in tests: cheap key derivation while a test runs, passwords answered from a
// script, and a document's native bytes to compare contents exactly.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/AppDocument.h"
#include "core/NativeFormat.h"
#include "lock/DocumentLock.h"

// While it lives, keys are made (and files accepted) with Argon2id's smallest limits.
class TCheapKeys {
 public:
  TCheapKeys() { SetKdfLimitsForTests(Limits); }
  ~TCheapKeys() { SetKdfLimitsForTests(std::nullopt); }
  TCheapKeys(const TCheapKeys&) = delete;
  TCheapKeys& operator=(const TCheapKeys&) = delete;
  static constexpr TKdfLimits Limits{1, 8};
};

// Answers with the scripted passwords in turn (nothing: the user cancels) and records each
// question's `again`.
class TScriptedPasswords : public IPasswordSource {
 public:
  explicit TScriptedPasswords(std::vector<std::optional<std::string>> answers = {})
      : Answers(answers.begin(), answers.end()) {}
  std::optional<TSecret> Password(const std::string&, bool again) override {
    Asked.push_back(again);
    if (Answers.empty() || !Answers.front()) {
      if (!Answers.empty()) Answers.pop_front();
      return std::nullopt;
    }
    const std::string answer = *Answers.front();
    Answers.pop_front();
    return TSecret::CopyOf(answer);
  }
  std::deque<std::optional<std::string>> Answers;
  std::vector<bool> Asked;
};

inline std::string NativeBytes(const TAppDocument& document) {
  std::string bytes(NativeDocumentSize(document), '\0');
  WriteNativeDocumentTo(document, bytes.data(), bytes.size());
  return bytes;
}

// A page of `text` in a group of its own.
inline void AddPage(TAppDocument& document, const std::string& name, const std::string& text) {
  auto group = std::make_unique<TZBDGroup>();
  group->SetName("Skupina " + name);
  group->SetExpanded(true);  // as loading makes the group of an active page
  auto page = std::make_unique<TZBDPage>();
  page->SetName(name);
  page->SetText(text);
  group->Pages().Add(std::move(page));
  document.Groups().Add(std::move(group));
}
