// A command's step whose failure goes to an error box instead of further up.
#pragma once

#include <exception>

// True when the step ran through; otherwise the failure went to show.
template <class Step, class Show>
bool RunGuarded(Step&& step, Show&& show) {
  try {
    step();
    return true;
  } catch (const std::exception& error) {
    show(error);
    return false;
  }
}
