// A stand-in for another program's drag: a browser dragging a link, or a file manager dragging
// files. It shows one window at the given place, starts the drag when pressed, prints the action
// the drop ended with and runs until it is ended.
//
//   drag_source X Y link URL
//   drag_source X Y files PATH...
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <cstdio>
#include <utility>

namespace {

// The formats a Linux browser offers for a dragged link.
QMimeData* BrowserLink(const QString& url) {
  auto* data = new QMimeData;
  const QString moz = url + "\nExample page";
  data->setData("text/x-moz-url",
                QByteArray(reinterpret_cast<const char*>(moz.utf16()), moz.size() * 2));
  data->setData("_NETSCAPE_URL", moz.toUtf8());
  data->setData("text/uri-list", (url + "\r\n").toUtf8());
  data->setText(url);
  data->setHtml("<a href=\"" + url + "\">Example page</a>");
  return data;
}

QMimeData* ManagerFiles(const QStringList& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data->setUrls(urls);
  return data;
}

class TSource : public QLabel {
 public:
  explicit TSource(QStringList what) : QLabel("drag me"), FWhat(std::move(what)) {}

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* drag = new QDrag(this);
    drag->setMimeData(FWhat.value(0) == "link" ? BrowserLink(FWhat.value(1))
                                               : ManagerFiles(FWhat.mid(1)));
    // As browsers and file managers do: every action offered, a copy proposed.
    const Qt::DropAction action =
        drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    // The exec returns at the drop; the data stays on offer until the target has read it, so
    // the program stays until it is ended.
    std::printf("dropped %d\n", static_cast<int>(action));
    std::fflush(stdout);
  }

  // Painted means shown on the screen, where the pointer can press it.
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    if (FReady) return;
    FReady = true;
    std::printf("ready\n");
    std::fflush(stdout);
  }

 private:
  QStringList FWhat;
  bool FReady = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 5) return 2;
  TSource source(args.mid(3));
  source.setWindowFlag(Qt::FramelessWindowHint);
  source.setGeometry(args[1].toInt(), args[2].toInt(), 120, 80);
  source.show();
  return app.exec();
}
