// The services of core/Services.h on Qt, plus the shell, which only the window needs.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <string>

#include "core/Services.h"

class QWidget;

// Message boxes owned by a window (or free-standing when it has none).
class TQtPrompts : public IPrompts {
 public:
  explicit TQtPrompts(QWidget* owner = nullptr) : Owner(owner) {}
  void SetOwner(QWidget* owner) { Owner = owner; }
  TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                        TMsgButtons buttons) override;
  void Beep() override;

 private:
  QPointer<QWidget> Owner;
};

// The system clipboard. Plain text is offered to other programs as Unicode with the platform's
// "\n" line breaks; our own copy also carries the exact bytes under TextBytesFormat, so a text
// with lone CR or LF characters comes back unchanged. Text from elsewhere gets CR LF breaks and
// "?" for characters code page 1250 lacks.
class TQtClipboard : public IClipboard {
 public:
  static constexpr const char* TextBytesFormat = "application/x-zabo-text-cp1250";

  void SetText(const std::string& cp1250) override;
  std::optional<std::string> Text() const override;
  bool HasText() const override;
  void SetBlock(const std::string& format, const std::string& bytes) override;
  std::optional<std::string> Block(const std::string& format) const override;
  bool HasFormat(const std::string& format) const override;
};

// The millisecond tick count of the monotonic clock, truncated to 32 bits like the system's.
class TQtTicks final : public TSteadyTicks {};

// Hands links and documents to the desktop's default applications. Addresses go to the desktop's
// opener as one argument of a process, never through a command line, so no text of a document
// can become a command.
class IShell {
 public:
  virtual ~IShell() = default;
  // A link as written in a text (UTF-8). False when it is no usable URL or the desktop refused.
  virtual bool OpenUrl(const std::string& utf8Url) = 0;
  // A local file (native path).
  virtual bool OpenFile(const std::string& path) = 0;
  // The desktop may refuse only after the call returned (no program for the type, no browser):
  // then this hears of it, with the address as it was given.
  std::function<void(const std::string& address)> Refused;
};

// Runs the freedesktop opener ("xdg-open", found on PATH) for each address and waits for its exit
// status without blocking the caller; an opener that fails or cannot start counts as refused.
class TQtShell : public IShell {
 public:
  static constexpr const char* Opener = "xdg-open";
  bool OpenUrl(const std::string& utf8Url) override;
  bool OpenFile(const std::string& path) override;

 private:
  void Launch(const QString& argument, const std::string& address);
  QObject FAlive;  // openers that end after the shell is gone tell nobody
};

// What the user is told when the desktop could not open an address (a link, a file).
std::string CannotOpenMessage(const std::string& address);

// The URL a link text stands for: "www." and "ftp." links get the scheme the desktop needs.
// An empty or malformed text gives an invalid QUrl.
QUrl UrlFromLinkText(const std::string& utf8Url);
