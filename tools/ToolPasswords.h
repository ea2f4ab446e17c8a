// zabo-doc's passwords: from a file named on the command line, or typed on the terminal without
// echo. Without either there is nobody to ask, and reading a locked file fails with a message.
#pragma once

#include <optional>
#include <string>

#include "lock/LockedFile.h"

class TToolPasswords : public IPasswordSource {
 public:
  explicit TToolPasswords(std::optional<std::string> passwordFile)
      : FPasswordFile(std::move(passwordFile)) {}
  // A program cannot ask again: a wrong password is the end.
  std::optional<TSecret> Password(const std::string& fileName, bool again) override;
  // The password a file is locked with: the password file's, or typed twice on the terminal.
  TSecret NewPassword();

 private:
  TSecret FromFile() const;
  std::optional<std::string> FPasswordFile;
};
