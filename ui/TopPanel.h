// The panel above the editor: the active item's title on one colour, a colour gradient or a tiled
// picture, and at its right end the logo that opens the program's web page.
#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class SettingsStore;

// Of two colours, the one whose red + green + blue is smaller; the first when they are equal.
QColor DarkerColor(const QColor& a, const QColor& b);

// One vertical band of the gradient: [Left, Right) filled with Color.
struct TGradientBand {
  int Left, Right;
  QColor Color;
  bool operator==(const TGradientBand&) const = default;
};
// From c1 at the left to c2 at the right over the width: n + 1 bands for the largest channel
// difference n, each changing that channel by one; one band of c1 when the colours are equal.
std::vector<TGradientBand> GradientBands(const QColor& c1, const QColor& c2, int width);
// Copies of the picture from the top-left corner across and down the area, the last ones cut; a
// picture drawn for a high-density screen covers its size in the window's pixels.
void PaintTiled(QPainter& painter, int width, int height, const QImage& picture);

class TTopPanel : public QFrame {
  Q_OBJECT

 public:
  enum TBackground { OneColor = 0, Gradient = 1, Picture = 2 };
  static constexpr int PanelHeight = 29;

  TTopPanel(SettingsStore& settings, QWidget* parent = nullptr);

  QWidget* TopPaintBox = nullptr;
  QLabel* PageTitle = nullptr;
  QWidget* LogoPanel = nullptr;
  QWidget* Shape1 = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr;
  // The picture of picture mode as last loaded (the checkerboard when the file could not be used).
  QImage PanelPicture;

  // Opens the program's web page; the logo calls it.
  std::function<void()> OpenWebPage;
  // Loads a picture file; throws when it cannot be used. Unset: every picture fails.
  std::function<QImage(const std::string&)> LoadPicture;
  // The tile shown in place of a picture that cannot be used, drawn for a device pixel ratio.
  std::function<QImage(qreal)> Checkerboard;

  // Applies "PanelBackground" and its colours or picture, then repaints.
  void LoadPanelBackground();
  void TopPaintBoxPaint(QPainter& painter);
  void TopPanelResize();
  void LogoMouseUp(Qt::MouseButton button, const QPoint& globalPos);
  // The title, shown as it is ("&" included), cut with "…" where it would run under the logo.
  void SetTitle(const QString& title);
  QString Title() const { return FTitle; }

  void SetContextMenu(QMenu* menu);
  // The logo's visibility and the title font are kept with the window's settings.
  void BindSettings(SettingsStore& store);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetPanelColor(QWidget* widget, const QColor& color);
  void ShowTitle();

  SettingsStore& FSettings;
  // The device pixel ratio the checkerboard in PanelPicture was drawn for; 0: no checkerboard.
  qreal FCheckerboardRatio = 0;
  QString FTitle;
  QMenu* FContextMenu = nullptr;
};
