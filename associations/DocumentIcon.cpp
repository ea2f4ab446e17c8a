#include "DocumentIcon.h"

#include <vector>

#include "platform/IconShapes.h"

namespace {

const std::vector<TIconShape>& Shapes() {
  static const std::vector<TIconShape> shapes = [] {
    auto shape = [](std::vector<QPointF> points, const char* fill, const char* stroke) {
      return TIconShape{std::move(points), stroke ? QColor(stroke) : QColor(), 1, QColor(fill)};
    };
    std::vector<TIconShape> s = {
        shape({{6.5, 1.5}, {20.5, 1.5}, {26.5, 7.5}, {26.5, 30.5}, {6.5, 30.5}}, "#ffffff",
              "#505050"),
        shape({{20.5, 1.5}, {20.5, 7.5}, {26.5, 7.5}}, "#d8d8d8", "#505050"),
    };
    for (int line = 0; line < 5; ++line) {
      double y = 11 + 3 * line;
      double right = line == 4 ? 17 : 23;
      s.push_back(shape({{9, y}, {right, y}, {right, y + 1}, {9, y + 1}}, "#4a7cc0", nullptr));
    }
    // The folder of the program's icon, small, in the lower right corner.
    s.push_back(
        shape({{15.5, 21.5}, {20.5, 21.5}, {21.5, 22.5}, {30.5, 22.5}, {30.5, 30.5}, {15.5, 30.5}},
              "#f2c230", "#9a7410"));
    return s;
  }();
  return shapes;
}

}  // namespace

QImage DocumentIconImage(int size) {
  return RenderIconShapes(Shapes(), size);
}

QByteArray DocumentIconSvg() {
  return IconShapesSvg(Shapes());
}
