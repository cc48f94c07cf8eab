#pragma once

#include <string>
#include <string_view>

namespace vendrel::core {

// Replaces the file at `path` with `bytes` so that a crash, a full disk or a failed write leaves
// either the old file or the complete new one, never a truncated one: the bytes go to a temporary file
// beside it whose name is unique to this call (`path` + ".tmp<pid>_<n>", so concurrent writers never
// share one), which is flushed to the disk, renamed over `path`, and then the folder is flushed so the
// rename itself survives a power loss.
// Returns false and logs one WARN line naming `path` when any step fails; the old file is then untouched
// and the temporary file removed.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

// The same replacement without any log line, for a file whose failed write its caller keeps quiet.
bool writeFileAtomicallySilently(const std::string& path, std::string_view bytes);

} // namespace vendrel::core
