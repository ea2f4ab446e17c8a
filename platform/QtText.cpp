#include "QtText.h"

#include "core/Cp1250.h"

QString ToQString(std::string_view cp1250) {
  QString text(static_cast<qsizetype>(cp1250.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (char byte : cp1250) *out++ = QChar(Cp1250ToUnicode(static_cast<unsigned char>(byte)));
  return text;
}

char ToModelChar(char32_t character) {
  int byte = UnicodeToCp1250(character);
  return byte < 0 ? '?' : static_cast<char>(byte);
}

std::string ToModelText(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text.at(i).unicode();
    if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
      if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
      bytes += "\r\n";
    } else if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
      ++i;  // nothing above the first plane is in code page 1250
      bytes += '?';
    } else {
      bytes += ToModelChar(c);
    }
  }
  return bytes;
}
