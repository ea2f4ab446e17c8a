// Objects other programs drop on the main window: a file dropped anywhere but the editor opens as
// the document; a web link, or an Internet shortcut file, dropped on the editor is inserted at the
// drop point.
//
// Both targets only decide what was dropped and hand it on; the window opens the file and inserts
// the link. Links arrive in the forms browsers and file managers use: "UniformResourceLocator"
// (as a Windows browser names it), text/x-moz-url, _NETSCAPE_URL, and text/uri-list or text/plain
// holding one web or mail address; a dragged .url or .desktop link file stands for its address.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QPlainTextEdit;
class QPoint;
class QWidget;

// What a drag offers the editor: an address, or a shortcut file whose contents give one.
struct TLinkOffer {
  std::string Link;      // code page 1250, up to the first control character
  QString ShortcutFile;  // a local .url or .desktop file, read only at the drop
};

// The link the data carries, or nothing when it offers none of the link forms.
std::optional<TLinkOffer> FindLinkOffer(const QMimeData& data);

// The address in an Internet shortcut (.url: the first "URL=") or a freedesktop link entry
// (.desktop of Type=Link: its URL key); empty when the file is neither or cannot be read.
std::string ShortcutFileLink(const QString& path);

// The first local file of a drop, or nothing.
std::optional<std::string> FirstDroppedFile(const QMimeData& data);

// The editor as a drop target that accepts only links. While a link is dragged over it the caret
// follows the pointer, as if clicked there; at the drop the link goes to the insertion routine.
// Lives as long as the editor (a Qt child of it).
class TDropTarget : public QObject {
 public:
  using TInsertLink = std::function<void(const std::string& link)>;
  TDropTarget(QPlainTextEdit* editor, TInsertLink insertLink);

  bool LinkAcceptable() const { return FLinkAcceptable; }

  // Each is given the pointer in the editor's viewport.
  void DragEnter(QDragMoveEvent* event, const QPoint& at);
  void DragOver(QDragMoveEvent* event, const QPoint& at);
  void DragLeave() {}
  void Drop(QDropEvent* event, const QPoint& at);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MoveCaretToPointer(const QPoint& viewportPoint);

  QPlainTextEdit* FEditor;
  TInsertLink FInsertLink;
  bool FLinkAcceptable = false;
};

// A window that opens files dropped anywhere on it except on one of its parts (the editor, which
// takes links); the windows it opens (dialogs, message boxes) keep their own drops. The file
// opens after the drag has ended, so a question the opening asks never holds the program that
// dragged it. Lives as long as the window (a Qt child of it).
class TFileDropTarget : public QObject {
 public:
  using TOpenFile = std::function<void(const std::string& path)>;
  TFileDropTarget(QWidget* window, QWidget* except, TOpenFile openFile);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Covers(QWidget* receiver, const QPoint& at) const;

  QWidget* FWindow;
  QWidget* FExcept;
  TOpenFile FOpenFile;
  bool FFileOffered = false;  // decided when the drag enters a part of the window
};
