#pragma once

#include "game/auth/IRememberedLoginStore.h"

namespace vendrel::quoravel::auth {

// The file in the working directory: the username's bytes as typed, no line end, nothing else.
inline constexpr const char* kRememberedLoginFileName = "quoravel_remembered_login.txt";

// Keeps the username in kRememberedLoginFileName. A missing or unreadable file reads as empty; a file that
// cannot be written or removed is left as it is. No operation reports a failure, not even in the log.
class FileRememberedLoginStore final : public IRememberedLoginStore {
public:
    // The file's first line (without its line feed), spaces kept.
    std::string loadRememberedUsername() override;
    // Replaces the file's content with exactly the username's bytes, through a flushed temporary file:
    // a failed write keeps the name remembered before.
    void saveRememberedUsername(const std::string& username) override;
    // Removes the file; a missing file is fine.
    void clearRememberedUsername() override;
};

} // namespace vendrel::quoravel::auth
