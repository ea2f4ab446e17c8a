#include "TrayServer.h"

#include <QLocalSocket>

#include "common/TrayChannel.h"

TTrayServer::TTrayServer(THandler handler, QObject* parent)
    : QObject(parent), Handler(std::move(handler)) {
  Server.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&Server, &QLocalServer::newConnection, this, &TTrayServer::OnNewConnection);
}

bool TTrayServer::Listen(const std::string& path) {
  if (path.empty()) return false;
  // The toolkit makes a private socket beside the path and renames it over whatever is there,
  // so a running tray's socket is checked first: it answers, the file of one that died does not.
  if (TrayChannel::Listening(path)) return false;
  const QString name = QString::fromStdString(path);
  QLocalServer::removeServer(name);
  return Server.listen(name);
}

void TTrayServer::Close() {
  Server.close();
}

void TTrayServer::OnNewConnection() {
  while (QLocalSocket* socket = Server.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      while (socket->bytesAvailable() >= 4) {
        const QByteArray number = socket->read(4);
        Handler(*TrayChannel::DecodeLE32(std::string_view(number.constData(), 4)));
        // The sender removes the block once it has this answer.
        socket->write("\1", 1);
        socket->flush();
      }
    });
  }
}
