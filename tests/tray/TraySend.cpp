// Sends what Zabo sends to the tray, from a process of its own; exits 0 when the tray answered.
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "common/CommonConsts.h"
#include "common/TrayChannel.h"
#include "ui/TrayLinkSocket.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SOCKET recent PATH... | hotkey CODE | menu\n", argv[0]);
    return 2;
  }
  TSocketTrayLink link(argv[1]);
  if (!link.FindTray()) return 3;
  const std::string what = argv[2];
  if (what == "recent") {
    link.SendRecentFiles(std::vector<std::string>(argv + 3, argv + argc));
  } else if (what == "hotkey" && argc == 4) {
    link.SendHotKey(std::int32_t(std::strtol(argv[3], nullptr, 0)));
  } else if (what == "menu" && argc == 3) {
    // What `zabotray --menu` sends; Zabo itself never does.
    return TrayChannel::Send(argv[1], CommonConsts::MsgShowMenu, {}) ? 0 : 1;
  } else {
    return 2;
  }
  return link.LastSendAnswered() ? 0 : 1;
}
