#include "game/auth/FileRememberedLoginStore.h"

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
    std::ofstream file(kRememberedLoginFileName, std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
        Logger::log(LogLevel::Warn,
                    std::string("FileRememberedLoginStore: cannot write ") + kRememberedLoginFileName);
        return;
    }
    file.write(username.data(), std::streamsize(username.size()));
    file.close();
    if (file.fail()) {
        Logger::log(LogLevel::Warn,
                    std::string("FileRememberedLoginStore: writing ") + kRememberedLoginFileName + " failed");
    }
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
