#pragma once

namespace vendrel::platform {

// Makes the executable's folder the current directory, unless an "assets" directory is already in
// the current one or the executable's path is unknown. A failed change is ignored: later asset
// loads report what is missing.
void chooseWorkingDirectory();

} // namespace vendrel::platform
