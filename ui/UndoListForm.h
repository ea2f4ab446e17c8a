// The list under the undo and redo buttons' arrows: the steps newest first; the block from the top
// to the pointer is what a click undoes (or redoes) in one go.
#pragma once

#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <cstdint>

class QEventLoop;
class QKeyEvent;
class QListWidget;

class TUndoListForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int RowHeight = 13;
  static constexpr int MaxRows = 20;
  static constexpr int MaxWidth = 200;

  explicit TUndoListForm(QWidget* owner);

  QListWidget* UndoList = nullptr;
  // -2 while the list waits, -1 when it closed without a choice, else the clicked entry.
  std::int32_t ChosenIndex = -2;
  QPixmap EnterGlyph, EnterGlyphSelected, TabGlyph, TabGlyphSelected;
  // Draws the four glyphs for a screen of the given device pixel ratio, unless they already are.
  void MakeGlyphs(qreal ratio);

  // Shows the entries with the window's top-left corner at the point and waits, taking the
  // program's events, until an entry is clicked or the list closes; returns ChosenIndex.
  std::int32_t Run(const QStringList& entries, const QPoint& topLeft);
  // The window's width from its widest entry: at most MaxWidth.
  void FitWidth();
  // How wide one entry's text is drawn, glyphs included.
  int EntryWidth(const QString& text) const;

  void UndoListMouseMove(const QPoint& viewportPoint);
  void UndoListClick(const QPoint& viewportPoint);
  // The keyboard moves the end of the highlighted block (Up, Down, Page Up, Page Down, Home, End);
  // Enter or Space chooses it, Esc closes the list. Returns whether the key was one of these.
  bool UndoListKeyDown(QKeyEvent* event);
  // Highlights the entries from the top through k, the last of them the current one.
  void HighlightThrough(int k);
  int HighlightedCount() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QEventLoop* FLoop = nullptr;
  qreal FGlyphRatio = 0;  // what the glyphs were drawn for; 0: not yet
};
