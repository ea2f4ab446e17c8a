#include "ToolPasswords.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/BinaryFile.h"
#include "core/Document.h"

namespace {

// Longer than any password typed or kept by a password manager.
constexpr std::size_t MaxPassword = 4096;

// The password is the first line; its end (LF or CR LF) is not part of it.
void KeepFirstLine(TSecret& password) {
  const std::size_t end = password.View().find('\n');
  std::size_t size = end == std::string_view::npos ? password.Size() : end;
  if (size > 0 && password.Data()[size - 1] == '\r') --size;
  password.Shrink(size);
}

// Reads up to MaxPassword bytes; `line`: stop after the first LF.
TSecret ReadSecret(int fd, bool line) {
  TSecret bytes(MaxPassword + 1);
  std::size_t size = 0;
  while (size < bytes.Size()) {
    const ssize_t got = ::read(fd, bytes.Data() + size, line ? 1 : bytes.Size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw InOutErrorFromErrno(errno);
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
    if (line && bytes.Data()[size - 1] == '\n') break;
  }
  if (size > MaxPassword) throw EDocumentError("Heslo je delší než 4096 bajtů.");
  bytes.Shrink(size);
  KeepFirstLine(bytes);
  return bytes;
}

// Asks on the terminal with the echo off, and puts the echo back whatever happens.
TSecret Ask(const std::string& prompt) {
  termios saved{};
  const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  struct TRestore {
    bool Terminal;
    termios Saved;
    ~TRestore() {
      if (Terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &Saved);
    }
  } restore{terminal, saved};
  // The prompt only once the echo is off, so that nothing typed after it is shown.
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  return ReadSecret(STDIN_FILENO, true);
}

void NeedTerminal(const std::string& what) {
  if (!::isatty(STDIN_FILENO))
    throw EDocumentError(what + " nelze zadat: standardní vstup není terminál (heslo lze dát "
                                "v souboru: --password-file SOUBOR).");
}

}  // namespace

TSecret TToolPasswords::FromFile() const {
  const int fd = ::open(FPasswordFile->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError(FormatMsg("Cannot open file %s", *FPasswordFile) + ". " + std::strerror(errno));
  struct TClose {
    int Fd;
    ~TClose() { ::close(Fd); }
  } close{fd};
  return ReadSecret(fd, false);
}

std::optional<TSecret> TToolPasswords::Password(const std::string& fileName, bool again) {
  if (again) throw EDocumentError(FormatMsg(WrongPasswordMsg, fileName));
  if (FPasswordFile) return FromFile();
  NeedTerminal("Heslo k dokumentu \"" + fileName + "\"");
  return Ask("Heslo k dokumentu " + fileName + ": ");
}

TSecret TToolPasswords::NewPassword() {
  TSecret password;
  if (FPasswordFile) {
    password = FromFile();
  } else {
    NeedTerminal("Nové heslo");
    password = Ask("Nové heslo: ");
    const TSecret repeated = Ask("Heslo znovu: ");
    if (password.View() != repeated.View()) throw EDocumentError("Hesla se neshodují.");
  }
  if (password.Size() == 0) throw EDocumentError("Heslo nesmí být prázdné.");
  return password;
}
