// The link between Zabo and ZaboTray: ZaboTray listens on a local socket in the user's runtime
// folder; Zabo puts a message's payload into a named shared-memory block, sends the message
// number over the socket and waits until ZaboTray has read the block and answered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TrayChannel {

// How long a sender waits for the tray's answer.
inline constexpr int AnswerTimeoutMs = 3000;

// $XDG_RUNTIME_DIR, else a folder of our own under the temporary folder (made with mode 0700).
// Empty when neither is usable: a folder another user could write to is never used.
std::string RuntimeFolder();
// The tray's socket: named after its window class and title. Empty without a runtime folder.
std::string SocketPath();
// The shared block's name. Shared-memory names are machine-wide, so it carries the user id.
std::string BlockName();

// Something listens at the path: a running tray, not the stale file of one that has gone.
bool Listening(const std::string& socketPath);

// Sends one message with its payload and waits for the answer. False, quickly, when nothing
// listens at the path (no tray, or the file of one that has gone) or the answer does not come;
// the block is removed either way.
bool Send(const std::string& socketPath, std::uint32_t message, std::string_view payload,
          int timeoutMs = AnswerTimeoutMs);

// The receiver's side: the block's bytes while a sender holds it; nothing when there is none.
std::optional<std::string> ReadBlock();

// Message numbers travel as 4 bytes, little-endian, like the hot key code in its block.
std::string EncodeLE32(std::uint32_t value);
std::optional<std::uint32_t> DecodeLE32(std::string_view bytes);

}  // namespace TrayChannel
