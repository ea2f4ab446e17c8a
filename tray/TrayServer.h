// ZaboTray's end of the link: its "hidden window", a local socket only its user can reach.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

class TTrayServer : public QObject {
 public:
  // Called for each message while its sender waits; the block is readable meanwhile.
  using THandler = std::function<void(std::uint32_t message)>;
  explicit TTrayServer(THandler handler, QObject* parent = nullptr);

  // Takes the socket path over from a tray that has gone; false when a live tray holds it
  // (it keeps it) or the socket cannot be made.
  bool Listen(const std::string& path);
  void Close();

 private:
  void OnNewConnection();
  QLocalServer Server;
  THandler Handler;
};
