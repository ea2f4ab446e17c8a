#include "QtServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>

#include "QtText.h"

// ---- Prompts ----

namespace {

QMessageBox::Icon BoxIcon(TMsgIcon icon) {
  switch (icon) {
    case TMsgIcon::Information:
      return QMessageBox::Information;
    case TMsgIcon::Warning:
      return QMessageBox::Warning;
    case TMsgIcon::Error:
      return QMessageBox::Critical;
    case TMsgIcon::Question:
      return QMessageBox::Question;
    case TMsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(TMsgButtons buttons) {
  switch (buttons) {
    case TMsgButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case TMsgButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case TMsgButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case TMsgButtons::Ok:
      break;
  }
  return QMessageBox::Ok;
}

// What closing the box without a button means: the most cautious answer it offers.
TMsgResult ClosedResult(TMsgButtons buttons) {
  switch (buttons) {
    case TMsgButtons::OkCancel:
    case TMsgButtons::YesNoCancel:
      return TMsgResult::Cancel;
    case TMsgButtons::YesNo:
      return TMsgResult::No;
    case TMsgButtons::Ok:
      break;
  }
  return TMsgResult::Ok;
}

}  // namespace

TMsgResult TQtPrompts::MessageBox(const std::string& text, const std::string& caption,
                                  TMsgIcon icon, TMsgButtons buttons) {
  QMessageBox box(BoxIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                  BoxButtons(buttons), Owner);
  // Like the system's boxes, the first button is the default one.
  box.setDefaultButton(buttons == TMsgButtons::Ok || buttons == TMsgButtons::OkCancel
                           ? QMessageBox::Ok
                           : QMessageBox::Yes);
  // Czech programs say "Storno" where the toolkit's translation says "Zrušit".
  if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
    cancel->setText(QStringLiteral("Storno"));
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
      return TMsgResult::Ok;
    case QMessageBox::Cancel:
      return TMsgResult::Cancel;
    case QMessageBox::Yes:
      return TMsgResult::Yes;
    case QMessageBox::No:
      return TMsgResult::No;
    default:
      return ClosedResult(buttons);
  }
}

void TQtPrompts::Beep() {
  QApplication::beep();
}

// ---- Clipboard ----

namespace {

QClipboard* Board() {
  return QGuiApplication::clipboard();
}

const QMimeData* Content() {
  QClipboard* board = Board();
  return board ? board->mimeData() : nullptr;
}

QByteArray Bytes(const std::string& s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

void TQtClipboard::SetText(const std::string& cp1250) {
  auto* data = new QMimeData;
  QString text = ToQString(cp1250);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  data->setText(text);
  data->setData(TextBytesFormat, Bytes(cp1250));
  Board()->setMimeData(data);
}

std::optional<std::string> TQtClipboard::Text() const {
  const QMimeData* data = Content();
  if (!data) return std::nullopt;
  if (data->hasFormat(TextBytesFormat)) return data->data(TextBytesFormat).toStdString();
  if (data->hasText()) return ToModelText(data->text());
  return std::nullopt;
}

// The idle routine asks this after every burst of events: it looks at the offered formats
// only, never at the content (which another program would have to send over).
bool TQtClipboard::HasText() const {
  const QMimeData* data = Content();
  return data && (data->hasFormat(TextBytesFormat) || data->hasText());
}

void TQtClipboard::SetBlock(const std::string& format, const std::string& bytes) {
  auto* data = new QMimeData;
  data->setData(QString::fromStdString(format), Bytes(bytes));
  Board()->setMimeData(data);
}

std::optional<std::string> TQtClipboard::Block(const std::string& format) const {
  if (!HasFormat(format)) return std::nullopt;
  return Content()->data(QString::fromStdString(format)).toStdString();
}

bool TQtClipboard::HasFormat(const std::string& format) const {
  const QMimeData* data = Content();
  return data && !format.empty() && data->hasFormat(QString::fromStdString(format));
}

// ---- Shell ----

QUrl UrlFromLinkText(const std::string& utf8Url) {
  QString text =
      QString::fromUtf8(utf8Url.data(), static_cast<qsizetype>(utf8Url.size())).trimmed();
  if (text.startsWith(QLatin1String("www.")))
    text.prepend(QLatin1String("http://"));
  else if (text.startsWith(QLatin1String("ftp.")))
    text.prepend(QLatin1String("ftp://"));
  QUrl url(text, QUrl::TolerantMode);
  // A text without a scheme would be guessed at by the desktop; we open only what names one.
  if (!url.isValid() || url.scheme().isEmpty()) return QUrl();
  return url;
}

std::string CannotOpenMessage(const std::string& address) {
  return "Nelze otevřít „" + address + "“.";
}

bool TQtShell::OpenUrl(const std::string& utf8Url) {
  QUrl url = UrlFromLinkText(utf8Url);
  if (!url.isValid()) return false;
  Launch(url.toString(QUrl::FullyEncoded), utf8Url);
  return true;
}

bool TQtShell::OpenFile(const std::string& path) {
  if (path.empty()) return false;
  QString file = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absoluteFilePath();
  Launch(file, path);
  return true;
}

void TQtShell::Launch(const QString& argument, const std::string& address) {
  // The opener may run until the program it started ends (a browser without a desktop around
  // it): it is never waited for here, and it outlives the shell and the window.
  auto* opener = new QProcess;
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  opener->setInputChannelMode(QProcess::ForwardedInputChannel);
  auto refused = [this, address] {
    if (Refused) Refused(address);
  };
  QObject::connect(opener, &QProcess::finished, &FAlive,
                   [refused](int code, QProcess::ExitStatus status) {
                     if (status != QProcess::NormalExit || code != 0) refused();
                   });
  QObject::connect(opener, &QProcess::errorOccurred, &FAlive,
                   [refused](QProcess::ProcessError error) {
                     if (error == QProcess::FailedToStart) refused();
                   });
  QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
  QObject::connect(opener, &QProcess::errorOccurred, opener,
                   [opener](QProcess::ProcessError error) {
                     if (error == QProcess::FailedToStart) opener->deleteLater();
                   });
  opener->start(QString::fromLatin1(Opener), {argument});
}
