/*
 * Shortens texts for transaction descriptions to fifteen bytes plus dots.
 */
#include "undo/Transaction.h"

std::string ShortenText(const std::string& s) {
  constexpr std::size_t Shown = 15;
  if (s.size() <= Shown) return s;
  return s.substr(0, Shown) + "...";
}
