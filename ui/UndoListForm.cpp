/*
 * Shows a popup list of undo or redo steps in which a block from the top down to one entry is
 * highlighted and then chosen. Run fills the list, sizes the window, shows it and spins a local
 * event loop. The event filter passes the list's keys and its viewport's mouse events to handlers,
 * which move the block through HighlightThrough or set ChosenIndex and hide the window. hideEvent
 * turns a still-waiting -2 into -1 and quits the loop. A delegate draws tabs and carriage returns
 * as small glyph pixmaps, and EntryWidth measures entries the same way for FitWidth.
 */
#include "UndoListForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "widgets/DrawnIcon.h"
#include "widgets/Tahoma.h"

namespace {

constexpr int TextLeft = 3;

constexpr int GlyphSize = 7;

// A line-break arrow or a tab arrow, 7 x 7 pixels of the window, in the given colours, drawn at the
// device pixel ratio of the screen the list shows on.
QPixmap Glyph(bool enter, const QColor& background, const QColor& figure, qreal ratio) {
  // Example: ratio 1.5 gives qRound(10.5) = 11 device pixels and a pixmap ratio of 11/7, so the
  // glyph still covers 7 window pixels. Ratios below 1 never draw fewer than 7 pixels.
  const int pixels = std::max(GlyphSize, qRound(GlyphSize * ratio));
  QImage image = GridIconImage(
      pixels, true,
      [&](QPainter& p) {
        // The fill reaches one unit past each edge so antialiased edges show no fringe of another
        // colour.
        p.fillRect(QRectF(-1, -1, GlyphSize + 2, GlyphSize + 2), background);
        p.setPen(figure);
        if (enter) {
          p.drawLine(6, 0, 6, 4);
          p.drawLine(1, 4, 6, 4);
          p.drawLine(1, 4, 3, 2);
          p.drawLine(1, 4, 3, 6);
        } else {
          p.drawLine(0, 3, 5, 3);
          p.drawLine(5, 3, 3, 1);
          p.drawLine(5, 3, 3, 5);
          p.drawLine(6, 0, 6, 6);
        }
      },
      GlyphSize);
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(pixels / double(GlyphSize));
  return pixmap;
}

// The glyph's size in the window's pixels, whatever the screen's density.
QSize GlyphExtent(const QPixmap& glyph) {
  return glyph.deviceIndependentSize().toSize();
}

// Line feeds are dropped rather than drawn, so a CR LF pair shows as a single line-break glyph
// from its CR.
QString WithoutLineFeeds(QString text) {
  return text.remove(QChar('\n'));
}

// Draws an entry as segments of text between the glyphs of its tabs and line breaks.
class TEntryDelegate : public QStyledItemDelegate {
 public:
  TEntryDelegate(TUndoListForm* form) : QStyledItemDelegate(form), FForm(form) {}

  // Every row is as wide as the form and has the fixed row height, which matches
  // setUniformItemSizes on the list.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {FForm->width(), TUndoListForm::RowHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->fillRect(option.rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    const QString text = WithoutLineFeeds(index.data().toString());
    int x = option.rect.left() + TextLeft;
    QString segment;
    auto drawSegment = [&] {
      // The text rectangle is deliberately wide, so a segment is never wrapped or cut by the
      // delegate; the view's clipping cuts it instead.
      painter->drawText(QRect(x, option.rect.top(), 10000, option.rect.height()),
                        Qt::AlignLeft | Qt::AlignTop, segment);
    };
    for (QChar c : text) {
      if (c != '\t' && c != '\r') {
        segment += c;
        continue;
      }
      drawSegment();
      const QPixmap& glyph = c == '\t'  ? (selected ? FForm->TabGlyphSelected : FForm->TabGlyph)
                             : selected ? FForm->EnterGlyphSelected
                                        : FForm->EnterGlyph;
      const int width = metrics.horizontalAdvance(segment);
      // The glyph sits one pixel after the segment, aligned to the row's bottom. Example: a
      // 12-pixel segment starting at x puts the glyph at x + 13, and the next segment starts at x
      // + 12 + 7 + 2 = x + 21.
      painter->drawPixmap(x + width + 1, option.rect.bottom() - GlyphExtent(glyph).height(), glyph);
      x += width + GlyphExtent(glyph).width() + 2;
      segment.clear();
    }
    drawSegment();
  }

 private:
  TUndoListForm* FForm;
};

}  // namespace

TUndoListForm::TUndoListForm(QWidget* owner) : QWidget(owner, Qt::Popup) {
  setObjectName("UndoListForm");
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);
  FixFormFont(this);
  UndoList = new QListWidget(this);
  UndoList->setObjectName("UndoList");
  UndoList->setFrameShape(QFrame::NoFrame);
  // Multi-selection is used only to hold the highlighted block, which the handlers rewrite as a
  // whole; the list's own clicks never reach it.
  UndoList->setSelectionMode(QAbstractItemView::MultiSelection);
  UndoList->setUniformItemSizes(true);
  UndoList->setItemDelegate(new TEntryDelegate(this));
  UndoList->setMouseTracking(true);
  UndoList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The list takes the keys while it shows, so that a screen reader follows its entries.
  UndoList->setFocusPolicy(Qt::StrongFocus);
  UndoList->installEventFilter(this);
  UndoList->viewport()->installEventFilter(this);
  // Glyphs exist before the first Run; Run redraws them only for a screen of another density.
  MakeGlyphs(devicePixelRatioF());
}

void TUndoListForm::MakeGlyphs(qreal ratio) {
  // The glyphs' own ratio is rounded to whole pixels: the one asked for is what is compared.
  if (ratio == FGlyphRatio) return;
  FGlyphRatio = ratio;
  // The glyph colours come from the list palette, which is the same palette the delegate fills
  // rows with, so glyph backgrounds match normal and selected rows.
  const QPalette& palette = UndoList->palette();
  EnterGlyph = Glyph(true, palette.color(QPalette::Base), palette.color(QPalette::Text), ratio);
  EnterGlyphSelected = Glyph(true, palette.color(QPalette::Highlight),
                             palette.color(QPalette::HighlightedText), ratio);
  TabGlyph = Glyph(false, palette.color(QPalette::Base), palette.color(QPalette::Text), ratio);
  TabGlyphSelected = Glyph(false, palette.color(QPalette::Highlight),
                           palette.color(QPalette::HighlightedText), ratio);
}

int TUndoListForm::EntryWidth(const QString& entry) const {
  const QFontMetrics metrics(UndoList->font());
  int width = 0;
  QString segment;
  for (QChar c : WithoutLineFeeds(entry)) {
    if (c != '\t' && c != '\r') {
      segment += c;
      continue;
    }
    // Uses the same steps as the delegate's paint (segment width, glyph width and 2 pixels per tab
    // or CR), so the measured width matches the drawn one.
    width += metrics.horizontalAdvance(segment) + GlyphExtent(c == '\t' ? TabGlyph : EnterGlyph).width() + 2;
    segment.clear();
  }
  return width + metrics.horizontalAdvance(segment);
}

void TUndoListForm::FitWidth() {
  int widest = 0;
  for (int i = 0; i < UndoList->count(); ++i)
    widest = std::max(widest, EntryWidth(UndoList->item(i)->text()));
  // The 6 pixels are the 3-pixel text inset on the left plus as much on the right. The form's
  // height is kept as Run set it.
  resize(std::min(widest + 6, MaxWidth), height());
}

std::int32_t TUndoListForm::Run(const QStringList& entries, const QPoint& topLeft) {
  UndoList->clear();
  UndoList->addItems(entries);
  // No entry is current until the pointer or a key picks one (the list would make the first one
  // current as it takes the focus, and a screen reader would announce it as chosen).
  UndoList->setCurrentIndex(QModelIndex());
  move(topLeft);
  // The list opens on the screen under the button, whose density may differ from the last time.
  const QScreen* screen = QGuiApplication::screenAt(topLeft);
  MakeGlyphs(screen ? screen->devicePixelRatio() : devicePixelRatioF());
  // Example: 25 entries show 20 rows, so the height is 20 * 13 + 2 = 262 and the scroll bar is
  // always on. With 5 entries the height is 67 and there is no bar.
  const int rows = std::min<int>(static_cast<int>(entries.size()), MaxRows);
  resize(width(), rows * RowHeight + 2);
  // The height is set before FitWidth, because FitWidth keeps whatever height the form has.
  FitWidth();
  UndoList->setGeometry(rect());
  UndoList->setVerticalScrollBarPolicy(entries.size() > MaxRows ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAlwaysOff);
  UndoList->scrollToTop();
  // Reset before showing, so a choice left over from the last run cannot end this one at once.
  ChosenIndex = -2;
  show();
  UndoList->setFocus();
  QEventLoop loop;
  FLoop = &loop;
  // The loop is entered only if showing or focusing has not already closed the list. Otherwise
  // quit would have come before exec and the wait would never end.
  if (ChosenIndex == -2) loop.exec();
  // Cleared so a later hideEvent does not touch this loop after it leaves scope.
  FLoop = nullptr;
  return ChosenIndex;
}

void TUndoListForm::UndoListMouseMove(const QPoint& viewportPoint) {
  QModelIndex under = UndoList->indexAt(viewportPoint);
  // A pointer below the last row finds no index and highlights every entry.
  HighlightThrough(under.isValid() ? under.row() : UndoList->count() - 1);
}

void TUndoListForm::HighlightThrough(int k) {
  for (int i = 0; i < UndoList->count(); ++i) {
    QListWidgetItem* item = UndoList->item(i);
    // Only entries whose state differs are changed, so a move within the same row alters nothing.
    if (item->isSelected() != (i <= k)) item->setSelected(i <= k);
  }
  // A k of -1 still runs the loop above, which clears the whole block, but leaves the current row
  // unchanged.
  if (k < 0 || k >= UndoList->count()) return;
  // NoUpdate moves the current row for focus and assistive tools without letting the selection
  // model change the block.
  UndoList->setCurrentRow(k, QItemSelectionModel::NoUpdate);
  UndoList->scrollToItem(UndoList->item(k));
}

int TUndoListForm::HighlightedCount() const {
  int count = 0;
  while (count < UndoList->count() && UndoList->item(count)->isSelected()) ++count;
  return count;
}

bool TUndoListForm::UndoListKeyDown(QKeyEvent* event) {
  const int last = UndoList->count() - 1;
  // k is -1 when nothing is highlighted. Down then highlights row 0, and Up also clamps to row 0.
  const int k = HighlightedCount() - 1;
  switch (event->key()) {
    case Qt::Key_Down:
      HighlightThrough(std::min(k + 1, last));
      return true;
    case Qt::Key_Up:
      HighlightThrough(std::max(k - 1, 0));
      return true;
    case Qt::Key_PageDown:
      HighlightThrough(std::min(k + MaxRows, last));
      return true;
    case Qt::Key_PageUp:
      HighlightThrough(std::max(k - MaxRows, 0));
      return true;
    case Qt::Key_Home:
      HighlightThrough(0);
      return true;
    case Qt::Key_End:
      HighlightThrough(last);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // Nothing highlighted yet: nothing is chosen.
      if (k >= 0) ChosenIndex = k;
      hide();
      return true;
    case Qt::Key_Escape:
      hide();
      return true;
    default:
      return false;
  }
}

void TUndoListForm::UndoListClick(const QPoint& viewportPoint) {
  QModelIndex clicked = UndoList->indexAt(viewportPoint);
  // As with the pointer, a click below the last row chooses every entry.
  ChosenIndex = clicked.isValid() ? clicked.row() : UndoList->count() - 1;
  hide();
}

void TUndoListForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A click outside or another window taking over closes the popup: nothing was chosen.
  if (ChosenIndex == -2) ChosenIndex = -1;
  // FLoop is set only during Run's wait, so hiding at any other time quits nothing.
  if (FLoop) FLoop->quit();
}

bool TUndoListForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == UndoList && event->type() == QEvent::KeyPress &&
      UndoListKeyDown(static_cast<QKeyEvent*>(event)))
    return true;
  if (watched == UndoList->viewport()) {
    switch (event->type()) {
      case QEvent::MouseMove:
        UndoListMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        // Presses and double clicks are swallowed, so the list's own selection handling never
        // alters the block; only the release chooses.
        return true;
      case QEvent::MouseButtonRelease:
        UndoListClick(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}
