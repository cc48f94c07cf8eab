#include "engine/core/AtomicFileWrite.h"

#include "engine/core/Logger.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace vendrel::core {

namespace {

bool writeAll(int fd, std::string_view bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Creates a temporary file beside `path` whose name no other writer (thread or process) uses:
// `path` + ".tmp" + process id + "_" + a per-process number, created exclusively. -1 on failure.
int openUniqueTemporary(const std::string& path, std::string& temporaryPath)
{
    static std::atomic<uint64_t> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporaryPath = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Every step of the replacement; the step that failed, or null when the new contents are in place.
// `folderFlushed` tells whether the rename was also made durable.
const char* replaceFile(const std::string& path, std::string_view bytes, bool& folderFlushed)
{
    folderFlushed = false;
    std::string temporaryPath;
    const int fd = openUniqueTemporary(path, temporaryPath);
    if (fd < 0) {
        return "open the temporary file";
    }
    const bool wrote = writeAll(fd, bytes);
    const bool flushed = wrote && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!wrote || !flushed || !closed) {
        ::unlink(temporaryPath.c_str());
        return wrote ? "flush the temporary file" : "write the temporary file";
    }
    if (::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        ::unlink(temporaryPath.c_str());
        return "rename the temporary file";
    }
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folderFlushed = folder >= 0 && ::fsync(folder) == 0;
    if (folder >= 0) {
        ::close(folder);
    }
    return nullptr;
}

} // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes)
{
    bool folderFlushed = false;
    if (const char* step = replaceFile(path, bytes, folderFlushed)) {
        Logger::log(LogLevel::Warn, "AtomicFileWrite: failed to " + std::string(step) + " for " + path +
                                        ", the old file is kept");
        return false;
    }
    // The new contents are in place; a folder that cannot be flushed only weakens the power-loss
    // guarantee, so it is reported but the write counts.
    if (!folderFlushed) {
        Logger::log(LogLevel::Warn, "AtomicFileWrite: could not flush the folder of " + path);
    }
    return true;
}

bool writeFileAtomicallySilently(const std::string& path, std::string_view bytes)
{
    bool folderFlushed = false;
    return replaceFile(path, bytes, folderFlushed) == nullptr;
}

} // namespace vendrel::core
