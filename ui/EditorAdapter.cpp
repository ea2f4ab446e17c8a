#include "EditorAdapter.h"

#include <QAbstractTextDocumentLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

#include "core/Cp1250.h"

namespace {

// The control's character for a byte that is not part of a line break.
QChar ControlChar(unsigned char byte) {
  if (byte == '\r') return QChar(CrPlaceholder);
  if (byte == '\n') return QChar(LfPlaceholder);
  return QChar(Cp1250ToUnicode(byte));
}

char ModelByte(char16_t c) {
  if (c == CrPlaceholder) return '\r';
  if (c == LfPlaceholder) return '\n';
  return ToModelChar(c);
}

bool IsNavigationKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    default:
      return false;
  }
}

bool IsEditingKey(int key) {
  switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return true;
    default:
      return false;
  }
}

Qt::KeyboardModifiers Modifiers(const QKeyEvent* e) {
  return e->modifiers() & ~Qt::KeypadModifier;
}

// Ctrl(+Shift)+PageUp/PageDown step through and move the tree's items from anywhere in the
// window; a control that kept them would hide those commands while the user types.
bool IsTreeStepKey(const QKeyEvent* e) {
  return (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) &&
         (Modifiers(e) & Qt::ControlModifier);
}

// Ctrl with a letter produces a control character, not text; Alt with a key is a menu key or
// a shortcut (Alt+1), never text; AltGr (Ctrl+Alt) does produce text.
bool ProducesText(const QKeyEvent* e) {
  Qt::KeyboardModifiers m = Modifiers(e);
  if (m == Qt::ControlModifier || m == (Qt::ControlModifier | Qt::ShiftModifier)) return false;
  if ((m & Qt::MetaModifier) || ((m & Qt::AltModifier) && !(m & Qt::ControlModifier))) return false;
  const QString text = e->text();
  if (text.isEmpty()) return false;
  char32_t first = text.at(0).unicode();
  if (QChar::isHighSurrogate(first) && text.size() > 1 && text.at(1).isLowSurrogate())
    first = QChar::surrogateToUcs4(text.at(0), text.at(1));
  return QChar::isPrint(first) || QChar::category(first) == QChar::Other_Format;
}

}  // namespace

// ---- The control ----

TPageTextEdit::TPageTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
  // The model keeps the history; the control's own would undo behind its back.
  setUndoRedoEnabled(false);
  setTabChangesFocus(false);
  SetWordWrap(true);
}

void TPageTextEdit::SetWordWrap(bool wrap) {
  setLineWrapMode(wrap ? WidgetWidth : NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void TPageTextEdit::paintEvent(QPaintEvent* e) {
  QPlainTextEdit::paintEvent(e);
  if (!OnPaintOver) return;
  QPainter painter(viewport());
  painter.setClipRect(e->rect());
  OnPaintOver(painter, e->rect());
}

QPointF TPageTextEdit::BlockOrigin(const QTextBlock& block) const {
  return blockBoundingGeometry(block).translated(contentOffset()).topLeft();
}

bool TPageTextEdit::event(QEvent* e) {
  if (e->type() == QEvent::ShortcutOverride) {
    // The keys the control works with stay here even when a window command shares them (the
    // tree's Delete); everything else, Ctrl+C and friends included, goes to the window's
    // shortcuts first.
    auto* key = static_cast<QKeyEvent*>(e);
    Qt::KeyboardModifiers m = Modifiers(key);
    bool noAlt = !(m & (Qt::AltModifier | Qt::MetaModifier));
    bool ours = (((IsNavigationKey(key->key()) || IsEditingKey(key->key())) && noAlt &&
                  !IsTreeStepKey(key)) ||
                 ProducesText(key));
    key->setAccepted(ours);
    return true;
  }
  return QPlainTextEdit::event(e);
}

void TPageTextEdit::keyPressEvent(QKeyEvent* e) {
  if (OnKeyDown && OnKeyDown(e)) {
    e->accept();
    return;
  }
  const Qt::KeyboardModifiers m = Modifiers(e);
  const bool noAlt = !(m & (Qt::AltModifier | Qt::MetaModifier));
  const bool noCtrl = !(m & Qt::ControlModifier);
  e->accept();
  switch (e->key()) {
    case Qt::Key_Backspace:
      if (noAlt && noCtrl) return TypeByte('\b');
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Shift+Enter is a plain Enter: a line separator of its own has no place in the model.
      if (noAlt) return TypeByte(noCtrl ? '\r' : '\n');
      break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (noAlt && noCtrl) return TypeByte('\t');
      break;
    case Qt::Key_Delete:
      if (m == Qt::NoModifier) {
        QTextCursor cursor = textCursor();
        cursor.deleteChar();
        setTextCursor(cursor);
        return;
      }
      break;
    default:
      // Reaching here, the tree's command is disabled: the key does nothing.
      if (IsTreeStepKey(e)) return;
      if (IsNavigationKey(e->key())) {
        if (noAlt) return QPlainTextEdit::keyPressEvent(e);
      } else if (ProducesText(e)) {
        return TypeText(e->text());
      }
      break;
  }
  e->ignore();
}

void TPageTextEdit::keyReleaseEvent(QKeyEvent* e) {
  if (OnKeyUp && !e->isAutoRepeat()) OnKeyUp(e);
  QPlainTextEdit::keyReleaseEvent(e);
}

void TPageTextEdit::inputMethodEvent(QInputMethodEvent* e) {
  // The committed text is typed like keys; a replacement of surrounding text is not applied.
  if (!e->commitString().isEmpty()) TypeText(e->commitString());
  // To show a composition over a selection the control would remove the selected text behind
  // the model's back; the selection stays instead, and the composed character types over it.
  if (!textCursor().hasSelection()) {
    QInputMethodEvent preedit(e->preeditString(), e->attributes());
    QPlainTextEdit::inputMethodEvent(&preedit);
  }
  e->accept();
}

void TPageTextEdit::mousePressEvent(QMouseEvent* e) {
  // A press inside the selection would start a drag that can move text out of the control;
  // like a system edit control we treat it as a plain click instead.
  if (e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier)) {
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
      int at = cursorForPosition(e->position().toPoint()).position();
      if (at >= cursor.selectionStart() && at <= cursor.selectionEnd()) {
        cursor.setPosition(at);
        setTextCursor(cursor);
      }
    }
  }
  QPlainTextEdit::mousePressEvent(e);
}

void TPageTextEdit::mouseReleaseEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseReleaseEvent(e);
  if (OnMouseUp) OnMouseUp(e);
}

void TPageTextEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseDoubleClickEvent(e);
  if (OnDoubleClick) OnDoubleClick(e);
}

void TPageTextEdit::contextMenuEvent(QContextMenuEvent* e) {
  if (OnContextMenu) OnContextMenu(e);
  e->accept();
}

void TPageTextEdit::wheelEvent(QWheelEvent* e) {
  if (OnWheel && OnWheel(e)) {
    e->accept();
    return;
  }
  QPlainTextEdit::wheelEvent(e);
}

bool TPageTextEdit::canInsertFromMimeData(const QMimeData* source) const {
  return OnInsertMimeData && source && (source->hasText() || source->hasUrls());
}

void TPageTextEdit::insertFromMimeData(const QMimeData* source) {
  if (OnInsertMimeData && source) OnInsertMimeData(source);
}

void TPageTextEdit::TypeText(const QString& text) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text.at(i).unicode();
    if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
      if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
      TypeByte('\r');
    } else if (c == u'\t') {
      TypeByte('\t');
    } else if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
      TypeByte(ToModelChar(QChar::surrogateToUcs4(c, text.at(i + 1).unicode())));
      ++i;
    } else if (QChar::category(c) != QChar::Other_Control) {
      TypeByte(ToModelChar(c));
    }
  }
}

void TPageTextEdit::TypeByte(char byte) {
  if (OnKeyPress) OnKeyPress(byte);
  if (byte == 0) return;
  QTextCursor cursor = textCursor();
  if (byte == '\b')
    cursor.deletePreviousChar();
  else if (byte == '\r')
    cursor.insertText(QStringLiteral("\n"));
  else
    cursor.insertText(QString(ControlChar(static_cast<unsigned char>(byte))));
  setTextCursor(cursor);
}

// ---- The adapter ----

TEditorAdapter::TEditorAdapter(QPlainTextEdit* control) : FControl(control) {}

void TEditorAdapter::SetText(const std::string& cp1250) {
  QString text(static_cast<qsizetype>(cp1250.size()), Qt::Uninitialized);
  QChar* out = text.data();
  const std::size_t n = cp1250.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (cp1250[i] == '\r' && i + 1 < n && cp1250[i + 1] == '\n') {
      *out++ = QLatin1Char('\n');
      ++i;
    } else {
      *out++ = ControlChar(static_cast<unsigned char>(cp1250[i]));
    }
  }
  text.truncate(out - text.constData());
  FControl->setPlainText(text);
}

std::string TEditorAdapter::Text() const {
  // The raw text keeps every character as it is (the plain-text view would turn a no-break
  // space into a space); blocks are separated by U+2029.
  const QString raw = FControl->document()->toRawText();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(raw.size()) + 2 * FControl->document()->blockCount());
  for (QChar c : raw) {
    if (c == QChar::ParagraphSeparator)
      bytes += "\r\n";
    else
      bytes += ModelByte(c.unicode());
  }
  return bytes;
}

std::int32_t TEditorAdapter::TextLength() const {
  const QTextDocument* doc = FControl->document();
  return doc->characterCount() - 1 + doc->blockCount() - 1;
}

std::int32_t TEditorAdapter::ModelToControl(std::int32_t offset) const {
  const QTextDocument* doc = FControl->document();
  offset = std::clamp(offset, 0, TextLength());
  // Block k starts at control position P(k) and at model offset P(k) + k: the last block
  // starting at or before the offset holds it.
  int low = 0;
  int high = doc->blockCount() - 1;
  while (low < high) {
    int mid = low + (high - low + 1) / 2;
    if (doc->findBlockByNumber(mid).position() + mid <= offset)
      low = mid;
    else
      high = mid - 1;
  }
  QTextBlock block = doc->findBlockByNumber(low);
  int inBlock = std::min(offset - (block.position() + low), block.length() - 1);
  return block.position() + inBlock;
}

std::int32_t TEditorAdapter::ControlToModel(std::int32_t position) const {
  const QTextDocument* doc = FControl->document();
  position = std::clamp(position, 0, doc->characterCount() - 1);
  return position + doc->findBlock(position).blockNumber();
}

std::int32_t TEditorAdapter::SelStart() const {
  return ControlToModel(FControl->textCursor().selectionStart());
}

std::int32_t TEditorAdapter::SelLength() const {
  QTextCursor cursor = FControl->textCursor();
  return ControlToModel(cursor.selectionEnd()) - ControlToModel(cursor.selectionStart());
}

void TEditorAdapter::SetSelection(std::int32_t start, std::int32_t length) {
  start = std::clamp(start, 0, TextLength());
  std::int64_t end = std::clamp<std::int64_t>(std::int64_t{start} + length, 0, TextLength());
  QTextCursor cursor = FControl->textCursor();
  cursor.setPosition(ModelToControl(start));
  cursor.setPosition(ModelToControl(static_cast<std::int32_t>(end)), QTextCursor::KeepAnchor);
  FControl->setTextCursor(cursor);
}

std::int32_t TEditorAdapter::CharLengthBefore(std::int32_t offset) const {
  int position = ModelToControl(offset);
  if (position == 0) return 0;
  return FControl->document()->characterAt(position - 1) == QChar::ParagraphSeparator ? 2 : 1;
}

std::int32_t TEditorAdapter::CharLengthAt(std::int32_t offset) const {
  const QTextDocument* doc = FControl->document();
  int position = ModelToControl(offset);
  if (position >= doc->characterCount() - 1) return 0;
  return doc->characterAt(position) == QChar::ParagraphSeparator ? 2 : 1;
}

std::int32_t TEditorAdapter::FirstVisibleLine() const {
  return FControl->verticalScrollBar()->value();
}

void TEditorAdapter::SetFirstVisibleLine(std::int32_t line) {
  FControl->verticalScrollBar()->setValue(line);
}

void TEditorAdapter::ScrollLines(std::int32_t lines) {
  QScrollBar* bar = FControl->verticalScrollBar();
  bar->setValue(static_cast<int>(std::clamp<std::int64_t>(std::int64_t{bar->value()} + lines,
                                                          bar->minimum(), bar->maximum())));
}

std::int32_t TEditorAdapter::LineCount() const {
  return FControl->document()->lineCount();
}

namespace {

// Lays a block out when it has not been yet, so that its wrapped lines are known.
QTextLayout* LaidOut(const QTextDocument* doc, const QTextBlock& block) {
  doc->documentLayout()->blockBoundingRect(block);
  return block.layout();
}

}  // namespace

std::int32_t TEditorAdapter::LineFromOffset(std::int32_t offset) const {
  const QTextDocument* doc = FControl->document();
  int position = ModelToControl(offset);
  QTextBlock block = doc->findBlock(position);
  QTextLayout* layout = LaidOut(doc, block);
  int lineInBlock = 0;
  if (layout && layout->lineCount() > 0) {
    QTextLine line = layout->lineForTextPosition(position - block.position());
    if (line.isValid()) lineInBlock = line.lineNumber();
  }
  return block.firstLineNumber() + lineInBlock;
}

std::int32_t TEditorAdapter::LineStart(std::int32_t line) const {
  const QTextDocument* doc = FControl->document();
  line = std::clamp(line, 0, std::max(0, doc->lineCount() - 1));
  QTextBlock block = doc->findBlockByLineNumber(line);
  if (!block.isValid()) block = doc->lastBlock();
  QTextLayout* layout = LaidOut(doc, block);
  int lineInBlock = line - block.firstLineNumber();
  int textStart = 0;
  if (layout && lineInBlock > 0 && lineInBlock < layout->lineCount())
    textStart = layout->lineAt(lineInBlock).textStart();
  return ControlToModel(block.position() + textStart);
}

std::int32_t TEditorAdapter::CaretColumn() const {
  std::int32_t start = SelStart();
  return start - LineStart(LineFromOffset(start));
}

std::int32_t TEditorAdapter::OffsetAtPoint(const QPoint& viewportPoint) const {
  return ControlToModel(FControl->cursorForPosition(viewportPoint).position());
}
