/*
 * Sends messages to the tray program over a local socket whose path is fixed at construction, and
 * records after each send whether the tray answered.
 */
#include "TrayLinkSocket.h"

#include "common/CommaText.h"
#include "common/CommonConsts.h"
#include "common/TrayChannel.h"
#include "settings/SettingsStore.h"

TSocketTrayLink::TSocketTrayLink() : SocketPath(TrayChannel::SocketPath()) {}

bool TSocketTrayLink::FindTray() {
  return TrayChannel::Listening(SocketPath);
}

void TSocketTrayLink::SendRecentFiles(const std::vector<std::string>& files) {
  // The list is converted to the single-byte code page, joined as comma text, and closed with a
  // NUL byte that goes out with the message.
  std::string text = EncodeCommaText(RecentFilesInCp1250(files));
  text.push_back('\0');
  Answered = TrayChannel::Send(SocketPath, CommonConsts::MsgRecentFilesChanged, text);
}

void TSocketTrayLink::SendHotKey(std::int32_t code) {
  Answered = TrayChannel::Send(SocketPath, CommonConsts::MsgHotKeyChanged,
                               TrayChannel::EncodeLE32(std::uint32_t(code)));
}
