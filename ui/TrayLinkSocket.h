// Zabo's end of the link to ZaboTray: its socket in the user's runtime folder.
#pragma once

#include <string>

#include "TrayLink.h"

class TSocketTrayLink : public ITrayLink {
 public:
  // The link's usual place; tests name another.
  TSocketTrayLink();
  explicit TSocketTrayLink(std::string socketPath) : SocketPath(std::move(socketPath)) {}

  bool FindTray() override;
  void SendRecentFiles(const std::vector<std::string>& files) override;
  void SendHotKey(std::int32_t code) override;

  // The last send reached the tray and it answered.
  bool LastSendAnswered() const { return Answered; }

 private:
  std::string SocketPath;
  bool Answered = false;
};
