/*
 * Answers a deferred asset request by checking whether the path exists locally and reporting the
 * result at once.
 */
#include "engine/platform/DeferredAssetDownload.h"

#include "engine/core/Logger.h"

#include <filesystem>
#include <system_error>

namespace vendrel::platform {

void downloadDeferredAssetIntoFileSystem(const std::string& path, std::function<void(bool)> done)
{
    if (!done) {
        core::Logger::log(core::LogLevel::Error,
                          "Platform: deferred asset download of '" + path + "' has no completion callback");
        return;
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A failed status call leaves the status unknown, which counts as missing.
    const bool exists = std::filesystem::status_known(status) && status.type() != std::filesystem::file_type::not_found;
    done(exists);
}

} // namespace vendrel::platform
