// The editor control and its adapter: the model counts a line break as CR LF, two bytes; the
// control counts a block break as one character. Only this unit knows it.
//
// The window creates the control (a TPageTextEdit, owned by its Qt parent) and hands it to a
// TEditorAdapter, which does not own it. The window then talks to the control in model terms
// through the adapter and hears its keys and mouse through the control's hooks.
#pragma once

#include <QPlainTextEdit>
#include <QTextBlock>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/QtText.h"

// How bytes that are not part of a CR LF pair are shown, so that they keep their place and
// never merge into a line break.
inline constexpr char16_t CrPlaceholder = u'\u240D';
inline constexpr char16_t LfPlaceholder = u'\u240A';

// The editor control. Nothing reaches its text that the window was not told about first:
// - a key goes to OnKeyDown, which may consume it;
// - the character a key produces (typed text, Tab, Enter as CR, Ctrl+Enter as LF, Backspace as
//   0x08) goes to OnKeyPress as a document byte ("?" for a character code page 1250 lacks), which
//   may drop it (set it to 0) or move the selection; the control then applies that byte to its
//   selection. Shift+Enter is an Enter; input-method text is typed character by character;
// - Delete (no modifiers) is applied after OnKeyDown, as a system edit control does;
// - every other editing key (clipboard and undo shortcuts, Ctrl+Backspace, ...) and every control
//   character is refused: the window's own shortcuts get those keys;
// - pasted, middle-clicked and dropped data goes to OnInsertMimeData and is not inserted;
// - the control keeps no undo history of its own, and selected text cannot be dragged away.
class TPageTextEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TPageTextEdit(QWidget* parent = nullptr);

  // Wrapping at the control's width; the scroll bars are those of a system edit control: the
  // vertical one always, the horizontal one too when lines do not wrap.
  void SetWordWrap(bool wrap);

  std::function<bool(QKeyEvent*)> OnKeyDown;  // true: consumed
  std::function<void(char& byte)> OnKeyPress;
  std::function<void(QKeyEvent*)> OnKeyUp;  // auto-repeat releases are not reported
  std::function<void(QMouseEvent*)> OnMouseUp;
  std::function<void(QMouseEvent*)> OnDoubleClick;        // after the control selected the word
  std::function<void(QContextMenuEvent*)> OnContextMenu;  // the control shows no menu of its own
  std::function<bool(QWheelEvent*)> OnWheel;              // true: consumed
  std::function<void(const QMimeData*)> OnInsertMimeData;
  // Draws over the text once the control has painted it (marks that are display only, such as
  // the spell checker's underline); `exposed` is the part of the viewport being painted.
  std::function<void(QPainter&, const QRect& exposed)> OnPaintOver;

  // The first block on screen, where a block's top left corner lies in the viewport (the
  // first block's cheaply, later ones by counting from the first), and a block's height.
  QTextBlock FirstVisibleBlock() const { return firstVisibleBlock(); }
  QPointF BlockOrigin(const QTextBlock& block) const;
  qreal BlockHeight(const QTextBlock& block) const { return blockBoundingRect(block).height(); }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void TypeText(const QString& text);
  void TypeByte(char byte);
};

// The edit-control view of the window, in model offsets (bytes, CR LF counting two). Offsets are
// clamped to the text; an offset between the CR and the LF of a pair stands for the pair's start.
// Lines are the control's display lines (a wrapped line counts as several), numbered from 0.
class TEditorAdapter {
 public:
  explicit TEditorAdapter(QPlainTextEdit* control);

  QPlainTextEdit* Control() const { return FControl; }

  void SetText(const std::string& cp1250);
  std::string Text() const;
  std::int32_t TextLength() const;

  std::int32_t SelStart() const;
  std::int32_t SelLength() const;
  // Selects from start over length bytes, the caret at the end. SetSelStart leaves no selection;
  // SetSelLength keeps SelStart.
  void SetSelection(std::int32_t start, std::int32_t length);
  void SetSelStart(std::int32_t start) { SetSelection(start, 0); }
  void SetSelLength(std::int32_t length) { SetSelection(SelStart(), length); }

  std::int32_t ModelToControl(std::int32_t offset) const;
  std::int32_t ControlToModel(std::int32_t position) const;

  // The bytes Backspace before / Delete at an offset removes in the model: 2 for a line break,
  // else 1 (a lone CR or LF is one character on screen, so one byte).
  std::int32_t CharLengthBefore(std::int32_t offset) const;
  std::int32_t CharLengthAt(std::int32_t offset) const;

  std::int32_t FirstVisibleLine() const;
  void SetFirstVisibleLine(std::int32_t line);
  void ScrollLines(std::int32_t lines);
  std::int32_t LineCount() const;
  std::int32_t LineFromOffset(std::int32_t offset) const;
  std::int32_t LineStart(std::int32_t line) const;  // model offset where a line begins
  // The line holding SelStart and SelStart's distance from that line's start, both from 0.
  std::int32_t CaretLine() const { return LineFromOffset(SelStart()); }
  std::int32_t CaretColumn() const;

  // The model offset under a point of the control's viewport.
  std::int32_t OffsetAtPoint(const QPoint& viewportPoint) const;

 private:
  QPlainTextEdit* FControl;
};
