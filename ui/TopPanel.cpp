/*
 * Builds the framed strip that shows a page title on the left and a clickable logo on the right,
 * over a background chosen by the "PanelBackground" setting. LoadPanelBackground sets the palette
 * colours of the frame and the logo and, in gradient or picture mode, shows a child paint box.
 * That box's paintEvent calls back into TopPaintBoxPaint, which reads the same setting again to
 * draw bands or tiles. Each resize moves the logo to the right edge and lays the title out up to
 * it. Mouse releases on the logo's parts reach LogoMouseUp through eventFilter and call
 * OpenWebPage when it is set.
 */
#include "TopPanel.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdlib>

#include "settings/SettingsStore.h"
#include "widgets/AccessibleAction.h"
#include "widgets/DrawnIcon.h"
#include "widgets/ElidedLabel.h"
#include "widgets/FontSettings.h"

namespace {

// The logo is 101 x 21 pixels, and its top sits 4 pixels below the panel's top. The same 4-pixel
// gap keeps the logo off the right edge and the title off the logo.
constexpr int LogoWidth = 101, LogoHeight = 21, LogoGap = 4, LogoTop = 4;
constexpr int TitleLeft = 8, TitleTop = 2;

// The paint area asks the panel to paint it.
class TPaintBox : public QWidget {
 public:
  // Owns no drawing of its own, so the panel keeps all background logic in one place and reads its
  // settings at paint time.
  TPaintBox(TTopPanel* panel) : QWidget(panel), FPanel(panel) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    FPanel->TopPaintBoxPaint(painter);
  }

 private:
  TTopPanel* FPanel;
};

// The logo's rounded grey shape.
class TLogoShape : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(QColor(96, 96, 96));
    // The half-pixel offset puts the 1-pixel antialiased pen on pixel centres, so the outline is
    // drawn crisp inside the widget.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 6, 6);
  }
};

// `left` is the x position inside the shape and `room` is the widest the text may be. The face
// starts at 17 pixels and loses one pixel at a time, down to 9 at the smallest.
QLabel* LogoLabel(QWidget* parent, const char* name, const char* text, const QColor& color,
                  int left, int room) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  QFont font("Tahoma");
  font.setPixelSize(17);
  font.setBold(true);
  // Where Tahoma is missing, a wider face would run off the logo: it gets smaller instead.
  while (font.pixelSize() > 9 && QFontMetrics(font).horizontalAdvance(label->text()) > room)
    font.setPixelSize(font.pixelSize() - 1);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  label->adjustSize();
  // One pixel up so the bold text sits centred in the 20-pixel-high shape rather than low.
  label->move(left, -1);
  label->setCursor(Qt::PointingHandCursor);
  return label;
}

// A setting that gives no valid colour falls back to black, so the panel never paints with an
// invalid colour.
QColor SettingColor(const SettingsStore& settings, const char* key) {
  QColor color = ColorFromSetting(settings.GetInt(key));
  return color.isValid() ? color : QColor(Qt::black);
}

int Sum(const QColor& c) {
  return c.red() + c.green() + c.blue();
}

}  // namespace

QColor DarkerColor(const QColor& a, const QColor& b) {
  return Sum(b) < Sum(a) ? b : a;
}

// The band count follows the largest channel difference, so each step changes a channel by at most
// one. Example: black to (0,0,3) over width 100 gives n = 3 and four bands: [0,25) blue 0, [25,50)
// blue 1, [50,75) blue 2, [75,100) blue 3.
std::vector<TGradientBand> GradientBands(const QColor& c1, const QColor& c2, int width) {
  const int n = std::max({std::abs(c1.red() - c2.red()), std::abs(c1.green() - c2.green()),
                          std::abs(c1.blue() - c2.blue())});
  if (n == 0) return {{0, width, c1}};
  std::vector<TGradientBand> bands;
  bands.reserve(static_cast<std::size_t>(n) + 1);
  // Integer linear interpolation: i = 0 gives a and i = n gives b exactly, so the first and last
  // bands are the two end colours.
  auto mix = [n](int a, int b, int i) { return (a * (n - i) + b * i) / n; };
  for (int i = 0; i <= n; ++i) {
    const QColor color(mix(c1.red(), c2.red(), i), mix(c1.green(), c2.green(), i),
                       mix(c1.blue(), c2.blue(), i));
    // Each band's right edge is the next band's left edge, computed with the same formula, so the
    // bands leave no gaps. The last one ends exactly at width, even when width is not a multiple
    // of n + 1.
    bands.push_back({width * i / (n + 1), width * (i + 1) / (n + 1), color});
  }
  return bands;
}

void PaintTiled(QPainter& painter, int width, int height, const QImage& picture) {
  const QSize size = picture.deviceIndependentSize().toSize();
  const int pw = size.width(), ph = size.height();
  // An empty or null picture would give a zero step and an endless or divide-by-zero loop, so
  // nothing is drawn.
  if (pw <= 0 || ph <= 0) return;
  // The `<=` draws one extra tile past each whole multiple so the remainder is covered. Example:
  // width 100 and a tile 30 wide give columns at 0, 30, 60 and 90, and the last is clipped.
  for (int row = 0; row <= height / ph; ++row)
    for (int col = 0; col <= width / pw; ++col) painter.drawImage(pw * col, ph * row, picture);
}

// ---------------------------------------------------------------------------------------------

TTopPanel::TTopPanel(SettingsStore& settings, QWidget* parent)
    : QFrame(parent), FSettings(settings) {
  setObjectName("TopPanel");
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setFixedHeight(PanelHeight);
  // Nothing here may widen the window: a long title is cut instead.
  setMinimumWidth(0);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setAutoFillBackground(true);
  // Starts black until LoadPanelBackground applies the stored choice.
  SetPanelColor(this, Qt::black);

  TopPaintBox = new TPaintBox(this);
  TopPaintBox->setObjectName("TopPaintBox");

  PageTitle = new TElidedLabel(this);
  PageTitle->setObjectName("PageTitle");
  QFont titleFont("Tahoma");
  titleFont.setPixelSize(19);
  PageTitle->setFont(titleFont);
  QPalette white = PageTitle->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  PageTitle->setPalette(white);
  PageTitle->move(TitleLeft, TitleTop);

  LogoPanel = new QWidget(this);
  LogoPanel->setObjectName("LogoPanel");
  LogoPanel->setAutoFillBackground(true);
  LogoPanel->resize(LogoWidth, LogoHeight);
  SetPanelColor(LogoPanel, Qt::black);
  Shape1 = new TLogoShape(LogoPanel);
  Shape1->setObjectName("Shape1");
  Shape1->setGeometry(0, 0, LogoWidth, 20);
  Shape1->setCursor(Qt::PointingHandCursor);
  // The two labels take 8 to 54 and 56 to 98 of the 101-pixel shape, so even at full room neither
  // text overlaps the other or the rounded ends.
  Label1 = LogoLabel(Shape1, "Label1", "Zabo", Qt::white, 8, 46);
  Label2 = LogoLabel(Shape1, "Label2", "1.90", QColor(128, 128, 128), 56, 42);
  // The filter routes mouse releases on any logo part to eventFilter, whichever child is under the
  // pointer.
  for (QWidget* part : {Shape1, static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2)})
    part->installEventFilter(this);
  // The logo's hint reaches the window through the panel.
  LogoPanel->setToolTip("Zabo 1.90");
  for (QWidget* part : {Shape1, static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2)})
    part->setToolTip(LogoPanel->toolTip());
  // For a screen reader the logo is the link it is; the keyboard reaches the page through the
  // Help menu.
  LogoPanel->setAccessibleName(LogoPanel->toolTip());
  LogoPanel->setAccessibleDescription(
      QString::fromUtf8("Zobrazí stránky programu Zabo v internetovém prohlížeči."));
  // Gives assistive tools an action that does the same as a click on the logo, and nothing when no
  // page opener is set.
  SetAccessibleAction(LogoPanel, QAccessible::Link, [this] {
    if (OpenWebPage) OpenWebPage();
  });
  // Lays out the paint box, logo and title once for the initial size, before any resize event
  // arrives.
  TopPanelResize();
}

void TTopPanel::BindSettings(SettingsStore& store) {
  store.BindBool(
      "LogoPanel.Visible", [this] { return !LogoPanel->isHidden(); },
      [this](bool visible) {
        LogoPanel->setVisible(visible);
        // The title's width depends on whether the logo is shown, so it is laid out again whenever
        // the setting changes visibility.
        ShowTitle();
      });
  BindFontSettings(store, "PageTitle", PageTitle);
}

void TTopPanel::SetContextMenu(QMenu* menu) {
  FContextMenu = menu;
  // The panel, its paint box and the title each forward right-clicks to the same menu. The menu
  // pointer is read when the request arrives, so a null menu simply shows nothing.
  for (QWidget* widget :
       {static_cast<QWidget*>(this), TopPaintBox, static_cast<QWidget*>(PageTitle)}) {
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this, [this, widget](const QPoint& at) {
      // `at` is in the requesting widget's coordinates, so each lambda maps through its own
      // widget.
      if (FContextMenu) FContextMenu->popup(widget->mapToGlobal(at));
    });
  }
}

void TTopPanel::SetPanelColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
}

void TTopPanel::LoadPanelBackground() {
  switch (FSettings.GetInt("PanelBackground")) {
    // With one colour the paint box is hidden and the frame's own palette fill shows through. The
    // logo panel matches it so its corners blend in.
    case OneColor: {
      TopPaintBox->hide();
      const QColor color = SettingColor(FSettings, "OneColorColor");
      SetPanelColor(this, color);
      SetPanelColor(LogoPanel, color);
      break;
    }
    case Gradient:
      TopPaintBox->show();
      // The frame takes the darker of the two gradient colours. The logo panel takes the
      // right-hand colour, since the logo sits over the gradient's right end.
      SetPanelColor(this, DarkerColor(SettingColor(FSettings, "GradientColor1"),
                                      SettingColor(FSettings, "GradientColor2")));
      SetPanelColor(LogoPanel, SettingColor(FSettings, "GradientColor2"));
      break;
    case Picture:
      TopPaintBox->show();
      SetPanelColor(this, Qt::black);
      // Both are cleared first, so a failed load leaves either an empty picture or a fresh
      // checkerboard, never the previous file's picture.
      PanelPicture = QImage();
      FCheckerboardRatio = 0;
      try {
        // An unset reader is sent down the same fallback path as a reader that throws.
        if (!LoadPicture) throw std::runtime_error("no picture reader");
        PanelPicture = LoadPicture(FSettings.GetString("PanelBitmapFile"));
      } catch (const std::exception&) {
        // A picture that cannot be used is never reported: the checkerboard stands in.
        if (Checkerboard) {
          // The ratio is remembered so painting can redraw the checkerboard if the window's screen
          // density changes. A loaded picture leaves it at 0 and is never redrawn.
          FCheckerboardRatio = TopPaintBox->devicePixelRatioF();
          PanelPicture = Checkerboard(FCheckerboardRatio);
        }
      }
      break;
    default:
      break;
  }
  // The paint box rereads the setting on its next paint, so a repaint is all the other modes need.
  TopPaintBox->update();
}

void TTopPanel::TopPaintBoxPaint(QPainter& painter) {
  const int w = TopPaintBox->width(), h = TopPaintBox->height();
  // In one-colour mode, or any other value, nothing is drawn here; the box is hidden in one-colour
  // mode anyway.
  switch (FSettings.GetInt("PanelBackground")) {
    case Gradient:
      for (const TGradientBand& band : GradientBands(SettingColor(FSettings, "GradientColor1"),
                                                     SettingColor(FSettings, "GradientColor2"), w))
        painter.fillRect(band.Left, 0, band.Right - band.Left, h, band.Color);
      break;
    case Picture:
      // The window may have moved to a screen of another density since the tile was drawn.
      // Compared with the ratio asked for, not the tile's own: that is rounded to whole pixels.
      if (FCheckerboardRatio != 0 && FCheckerboardRatio != PaintRatio(painter)) {
        FCheckerboardRatio = PaintRatio(painter);
        PanelPicture = Checkerboard(FCheckerboardRatio);
      }
      PaintTiled(painter, w, h, PanelPicture);
      break;
    default:
      break;
  }
}

void TTopPanel::TopPanelResize() {
  // contentsRect keeps the paint box inside the sunken frame line, so the border stays visible
  // over any background.
  TopPaintBox->setGeometry(contentsRect());
  // Example: a 400-pixel-wide panel puts the logo at x = 400 - 101 - 4 = 295.
  LogoPanel->move(width() - LogoPanel->width() - LogoGap, LogoTop);
  ShowTitle();
}

void TTopPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  TopPanelResize();
}

void TTopPanel::SetTitle(const QString& title) {
  FTitle = title;
  ShowTitle();
}

// The title runs up to the logo and no further; the label cuts what does not fit.
void TTopPanel::ShowTitle() {
  // Example: with the panel 400 wide and the logo at 295, the title runs from 8 to 291, which is
  // 283 pixels wide. With the logo hidden it runs to the panel's right edge.
  const int right = LogoPanel->isHidden() ? width() : LogoPanel->x() - LogoGap;
  PageTitle->setText(FTitle);
  // The height is 29 - 2 - the frame width, so the label stops above the bottom frame line. The
  // max keeps a panel narrower than the left margin from getting a negative width.
  PageTitle->setGeometry(TitleLeft, TitleTop, std::max(0, right - TitleLeft),
                         height() - TitleTop - frameWidth());
  PageTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TTopPanel::LogoMouseUp(Qt::MouseButton button, const QPoint& globalPos) {
  if (button != Qt::LeftButton) return;
  // A release after the pointer was dragged off the logo falls outside its rectangle and opens
  // nothing, just as a button cancels when the click is released elsewhere.
  if (LogoPanel->rect().contains(LogoPanel->mapFromGlobal(globalPos)) && OpenWebPage) OpenWebPage();
}

bool TTopPanel::eventFilter(QObject* watched, QEvent* event) {
  // The filter is installed only on the logo's parts, so every release there is consumed. Presses
  // and all other events go on as usual.
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    LogoMouseUp(mouse->button(), mouse->globalPosition().toPoint());
    return true;
  }
  return QFrame::eventFilter(watched, event);
}
