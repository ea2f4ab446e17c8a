// A hint is "short|long": the short part is the tooltip, the long part goes to the status bar
// (the whole hint when it has no "|").
#pragma once

#include <QString>

inline QString ShortHint(const QString& hint) {
  return hint.section('|', 0, 0);
}

inline QString LongHint(const QString& hint) {
  return hint.contains('|') ? hint.section('|', 1) : hint;
}

template <class Target>
void SetHint(Target* target, const QString& hint) {
  target->setToolTip(ShortHint(hint));
  target->setStatusTip(LongHint(hint));
}
