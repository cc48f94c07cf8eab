#include "game/auth/FileRememberedLoginStore.h"

#include "engine/core/AtomicFileWrite.h"
#include "engine/core/Logger.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace vendrel::quoravel::auth {

using core::Logger;
using core::LogLevel;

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
    // A failure keeps the name remembered before and logs a WARN naming the file.
    core::writeFileAtomically(kRememberedLoginFileName, username);
}

void FileRememberedLoginStore::clearRememberedUsername() {
    std::error_code error;
    std::filesystem::remove(kRememberedLoginFileName, error);
    if (error) {
        Logger::log(LogLevel::Warn, std::string("FileRememberedLoginStore: cannot remove ") +
                                        kRememberedLoginFileName + ": " + error.message());
    }
}

} // namespace vendrel::quoravel::auth
