#include "QtText.h"

#include "core/Cp1250.h"

QString ToQString(std::string_view cp1250) {
  QString text(static_cast<qsizetype>(cp1250.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (char byte : cp1250) *out++ = QChar(Cp1250ToUnicode(static_cast<unsigned char>(byte)));
  return text;
}

namespace {
std::function<void()> LostCharacterNotice;

// "?" for a character the code page lacks; lost counts them.
char ModelChar(char32_t character, int& lost) {
  int byte = UnicodeToCp1250(character);
  if (byte >= 0) return static_cast<char>(byte);
  ++lost;
  return '?';
}

void NoteLost(int lost) {
  if (lost > 0 && LostCharacterNotice) LostCharacterNotice();
}
}  // namespace

void SetLostCharacterNotice(std::function<void()> notice) {
  LostCharacterNotice = std::move(notice);
}

char ToModelChar(char32_t character) {
  int lost = 0;
  char byte = ModelChar(character, lost);
  NoteLost(lost);
  return byte;
}

std::string ToModelText(const QString& text) {
  std::string bytes;
  int lost = 0;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text.at(i).unicode();
    if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
      if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
      bytes += "\r\n";
    } else if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
      bytes += ModelChar(QChar::surrogateToUcs4(c, text.at(i + 1).unicode()), lost);
      ++i;
    } else {
      bytes += ModelChar(c, lost);
    }
  }
  NoteLost(lost);
  return bytes;
}
