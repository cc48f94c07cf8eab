#pragma once

#include <functional>
#include <string>

namespace vendrel::platform {

// Makes a deferred asset available on disk. The desktop ships every asset, so this only tests
// whether `path` exists (following links; directories count) and calls `done(exists)` once, on the
// caller's thread, before returning. A path the file system cannot answer for counts as missing.
// An empty `done` is logged as an error and ignored.
void downloadDeferredAssetIntoFileSystem(const std::string& path, std::function<void(bool)> done);

} // namespace vendrel::platform
