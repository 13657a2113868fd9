#pragma once

namespace platform {

// The file-size limit (ulimit -f) ends a process that writes past it, with nothing said and
// temporary files left behind. After catchFileSizeLimit() such a write fails with EFBIG
// instead, so that it is reported and cleaned up like any failed write, and the process
// remembers that it happened (SQLite does not always keep the system's reason).
void catchFileSizeLimit();
// Whether a write of this process has gone past the limit since catchFileSizeLimit().
bool fileSizeLimitReached();

}  // namespace platform
