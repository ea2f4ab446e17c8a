#include "DragDrop.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "platform/QtText.h"

namespace {

// How a browser on Windows offers a link, by name and as Qt there reports that name.
constexpr const char* UrlFormat = "UniformResourceLocator";
constexpr const char* WindowsUrlFormat =
    "application/x-qt-windows-mime;value=\"UniformResourceLocator\"";
constexpr const char* MozUrlFormat = "text/x-moz-url";
constexpr const char* NetscapeUrlFormat = "_NETSCAPE_URL";
constexpr const char* UriListFormat = "text/uri-list";

// A shortcut holds a line or two; a larger file dragged by mistake is not read whole.
constexpr qint64 MaxShortcutSize = 64 * 1024;

std::string UpToControl(std::string text) {
  auto end = std::find_if(text.begin(), text.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 32; });
  text.erase(end, text.end());
  return text;
}

QByteArray ZeroTerminated(const QByteArray& bytes) {
  const qsizetype end = bytes.indexOf('\0');
  return end < 0 ? bytes : bytes.left(end);
}

// 8-bit text in the desktop's own encoding (UTF-8).
std::string NarrowLink(const QByteArray& bytes) {
  return UpToControl(ToModelText(QString::fromUtf8(ZeroTerminated(bytes))));
}

// UTF-16 in the machine's byte order, as browsers write it; a block that is not UTF-16 reads as
// text whose first character code page 1250 lacks, and is then taken as 8-bit text.
std::string WideOrNarrowLink(const QByteArray& bytes) {
  QString text;
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t unit;
    std::memcpy(&unit, bytes.constData() + i, sizeof unit);
    if (unit == 0) break;
    text.append(QChar(unit));
  }
  std::string wide = ToModelText(text);
  if (!wide.empty() && wide.front() == '?') return NarrowLink(bytes);
  return UpToControl(wide);
}

bool IsWebLink(const QString& text) {
  for (const char* scheme : {"http://", "https://", "ftp://", "mailto:"})
    if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) return true;
  return false;
}

bool IsShortcutName(const QString& path) {
  return path.endsWith(QLatin1String(".url"), Qt::CaseInsensitive) ||
         path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

// The first entry of a URI list; comment lines are skipped.
QString FirstUriListEntry(const QByteArray& bytes) {
  for (const QByteArray& line : ZeroTerminated(bytes).split('\n')) {
    const QByteArray entry = line.trimmed();
    if (!entry.isEmpty() && !entry.startsWith('#')) return QString::fromUtf8(entry);
  }
  return {};
}

// The address of an Internet shortcut: its "URL=" line. Lines such as "BASEURL=" name other
// addresses and are passed over.
std::string InternetShortcutLink(const QByteArray& bytes) {
  for (const QByteArray& line : bytes.split('\n'))
    if (line.startsWith("URL=")) return NarrowLink(line.mid(4));
  return {};
}

// The URL key of a freedesktop entry's main group, when the entry is a link.
std::string DesktopEntryLink(const QByteArray& bytes) {
  bool inMainGroup = false, isLink = false;
  std::optional<QByteArray> url;
  for (const QByteArray& raw : bytes.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.startsWith('[')) {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    if (!inMainGroup || equals < 0) continue;
    const QByteArray key = line.left(equals).trimmed();
    const QByteArray value = line.mid(equals + 1).trimmed();
    if (key == "Type")
      isLink = value == "Link";
    else if (key == "URL" && !url)
      url = value;
  }
  return isLink && url ? NarrowLink(*url) : std::string();
}

// The source keeps what it dragged: the first of the wanted actions it allows, never a move.
Qt::DropAction KeepingAction(Qt::DropActions possible, Qt::DropAction first,
                             Qt::DropAction second) {
  if (possible & first) return first;
  if (possible & second) return second;
  return Qt::IgnoreAction;
}

void Answer(QDropEvent* event, Qt::DropAction action) {
  if (action == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(action);
  event->accept();
}

}  // namespace

std::optional<TLinkOffer> FindLinkOffer(const QMimeData& data) {
  for (const char* format : {UrlFormat, WindowsUrlFormat, MozUrlFormat})
    if (data.hasFormat(QLatin1String(format)))
      return TLinkOffer{WideOrNarrowLink(data.data(QLatin1String(format))), {}};
  if (data.hasFormat(QLatin1String(NetscapeUrlFormat)))
    return TLinkOffer{NarrowLink(data.data(QLatin1String(NetscapeUrlFormat))), {}};
  if (data.hasFormat(QLatin1String(UriListFormat))) {
    const QString entry = FirstUriListEntry(data.data(QLatin1String(UriListFormat)));
    const QUrl url(entry);
    if (url.isLocalFile()) {
      if (IsShortcutName(url.toLocalFile())) return TLinkOffer{{}, url.toLocalFile()};
    } else if (IsWebLink(entry)) {
      return TLinkOffer{UpToControl(ToModelText(entry)), {}};
    }
  }
  if (data.hasText()) {
    // Only text that is one address: a dragged sentence that mentions one is no link.
    const QString text = data.text().trimmed();
    if (IsWebLink(text) &&
        std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
      return TLinkOffer{ToModelText(text), {}};
  }
  return std::nullopt;
}

std::string ShortcutFileLink(const QString& path) {
  // Only a plain file: opening a pipe named like a shortcut would wait for a writer.
  if (!QFileInfo(path).isFile()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = ZeroTerminated(file.read(MaxShortcutSize));
  if (path.endsWith(QLatin1String(".url"), Qt::CaseInsensitive)) return InternetShortcutLink(bytes);
  if (path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) return DesktopEntryLink(bytes);
  return {};
}

std::optional<std::string> FirstDroppedFile(const QMimeData& data) {
  if (!data.hasUrls()) return std::nullopt;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) return url.toLocalFile().toStdString();
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The editor's link drops

TDropTarget::TDropTarget(QPlainTextEdit* editor, TInsertLink insertLink)
    : QObject(editor), FEditor(editor), FInsertLink(std::move(insertLink)) {
  editor->setAcceptDrops(true);
  editor->viewport()->setAcceptDrops(true);
  // Ahead of the control's own handling, which would insert any text at its drop caret.
  editor->installEventFilter(this);
  editor->viewport()->installEventFilter(this);
}

bool TDropTarget::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::DragLeave) {
    DragLeave();
    return true;
  }
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  const QPoint at =
      FEditor->viewport()->mapFrom(static_cast<QWidget*>(watched), drop->position().toPoint());
  if (type == QEvent::DragEnter)
    DragEnter(static_cast<QDragMoveEvent*>(event), at);
  else if (type == QEvent::DragMove)
    DragOver(static_cast<QDragMoveEvent*>(event), at);
  else
    Drop(drop, at);
  return true;
}

void TDropTarget::DragEnter(QDragMoveEvent* event, const QPoint& at) {
  FLinkAcceptable = event->mimeData() && FindLinkOffer(*event->mimeData()).has_value();
  DragOver(event, at);
}

void TDropTarget::DragOver(QDragMoveEvent* event, const QPoint& at) {
  if (!FLinkAcceptable) return event->ignore();
  Answer(event, KeepingAction(event->possibleActions(), Qt::LinkAction, Qt::CopyAction));
  if (event->isAccepted()) MoveCaretToPointer(at);
}

void TDropTarget::Drop(QDropEvent* event, const QPoint& at) {
  if (!FLinkAcceptable || !event->mimeData()) return event->ignore();
  Answer(event, KeepingAction(event->possibleActions(), Qt::LinkAction, Qt::CopyAction));
  if (!event->isAccepted()) return;
  MoveCaretToPointer(at);
  std::optional<TLinkOffer> offer = FindLinkOffer(*event->mimeData());
  if (!offer) return;
  const std::string link =
      offer->ShortcutFile.isEmpty() ? offer->Link : ShortcutFileLink(offer->ShortcutFile);
  if (!link.empty()) FInsertLink(link);
}

// A click where the pointer is: the caret moves there and the editor's own click handling tells
// the model, so the link lands where it is dropped and the caret stays where the drag left it.
void TDropTarget::MoveCaretToPointer(const QPoint& viewportPoint) {
  if (!FEditor->isEnabled()) return;
  QWidget* viewport = FEditor->viewport();
  const QPointF local(viewportPoint);
  const QPointF global = viewport->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &release);
}

// ---------------------------------------------------------------------------------------------
// The window's file drops

TFileDropTarget::TFileDropTarget(QWidget* window, QWidget* except, TOpenFile openFile)
    : QObject(window), FWindow(window), FExcept(except), FOpenFile(std::move(openFile)) {
  window->setAcceptDrops(true);
  // Parts that take drops of their own (the tree's moves) get the drag before the window; the
  // application's filter sees it first, wherever on the window it goes.
  qApp->installEventFilter(this);
}

// A drag the editor refuses travels on to its parents, the window among them: what counts is the
// part under the pointer, not the widget the drag has reached.
bool TFileDropTarget::Covers(QWidget* receiver, const QPoint& at) const {
  QWidget* under = receiver->childAt(at);
  for (QWidget* widget = under ? under : receiver; widget; widget = widget->parentWidget()) {
    if (widget == FExcept) return false;
    if (widget == FWindow) return true;
    // A dialog, a message box or a floating toolbar is a window of its own: what is dropped on
    // it is its own matter, not a file for the window behind it.
    if (widget->isWindow()) return false;
  }
  return false;
}

bool TFileDropTarget::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  if (!watched->isWidgetType() ||
      !Covers(static_cast<QWidget*>(watched), drop->position().toPoint()))
    return false;
  // Reading the data asks the dragging program; the moves in between go by what entry found.
  if (type == QEvent::DragEnter)
    FFileOffered = drop->mimeData() && FirstDroppedFile(*drop->mimeData()).has_value();
  // Anything else stays with the part under the pointer.
  if (!FFileOffered) return false;
  Answer(drop, KeepingAction(drop->possibleActions(), Qt::CopyAction, Qt::LinkAction));
  if (type != QEvent::Drop || !drop->isAccepted()) return true;
  if (std::optional<std::string> file =
          drop->mimeData() ? FirstDroppedFile(*drop->mimeData()) : std::nullopt)
    QMetaObject::invokeMethod(
        this, [this, path = *file] { FOpenFile(path); }, Qt::QueuedConnection);
  FFileOffered = false;
  return true;
}
