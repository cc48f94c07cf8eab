#include "game/auth/FileRememberedLoginStore.h"

#include "engine/core/AtomicFileWrite.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace vendrel::quoravel::auth {

std::string FileRememberedLoginStore::loadRememberedUsername() {
    std::ifstream file(kRememberedLoginFileName, std::ios::binary);
    if (!file.is_open()) {
        return {};
    }
    std::string username;
    std::getline(file, username);
    return username;
}

void FileRememberedLoginStore::saveRememberedUsername(const std::string& username) {
    // A failure keeps the name remembered before; the flow has nothing to do about it, so it stays quiet.
    core::writeFileAtomicallySilently(kRememberedLoginFileName, username);
}

void FileRememberedLoginStore::clearRememberedUsername() {
    std::error_code ignored; // a file that cannot be removed is left as it is
    std::filesystem::remove(kRememberedLoginFileName, ignored);
}

} // namespace vendrel::quoravel::auth
