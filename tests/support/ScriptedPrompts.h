// Answers the program's questions from a script and remembers every question asked.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/Services.h"

class TScriptedPrompts : public IPrompts {
 public:
  struct TQuestion {
    std::string Text, Caption;
    TMsgIcon Icon;
    TMsgButtons Buttons;
  };

  // Without a script, every question gets Default.
  TScriptedPrompts() = default;
  // With a script given up front, every question must be one the script expects: a question
  // past its end fails the test.
  explicit TScriptedPrompts(std::deque<TMsgResult> answers)
      : Answers(std::move(answers)), FailWhenUnscripted(true) {}

  TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                        TMsgButtons buttons) override {
    Asked.push_back({text, caption, icon, buttons});
    if (WhileAsked) WhileAsked(Asked.back());
    if (Answers.empty()) {
      if (FailWhenUnscripted) ADD_FAILURE() << "unexpected question: " << text;
      return FailWhenUnscripted ? TMsgResult::No : Default;
    }
    TMsgResult answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  void Beep() override { ++Beeps; }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& q : Asked) texts.push_back(q.Text);
    return texts;
  }

  std::deque<TMsgResult> Answers;
  TMsgResult Default = TMsgResult::Yes;
  bool FailWhenUnscripted = false;  // a question past the script's end fails the test
  // What happens while a question is open, as the event loop of a modal box would run it.
  std::function<void(const TQuestion&)> WhileAsked;
  std::vector<TQuestion> Asked;
  int Beeps = 0;
};
