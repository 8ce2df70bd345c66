#pragma once

#include <string>
#include <string_view>

namespace lomarek {

struct ReplaceResult {
    enum class Status {
        Replaced,
        // The path, or the file a link names, exists and is no regular file
        // (a FIFO, a device, a directory): left alone.
        NotRegularFile,
        // No file can be made in the folder (it is missing or read-only).
        NoTemporaryFile,
        // Writing or renaming failed; the old file is as it was.
        Failed,
    };
    Status status = Status::Failed;
    std::string reason; // why it was not replaced, as a message says it

    bool ok() const { return status == Status::Replaced; }
};

// Replaces the file at path (UTF-8) by content, or makes it: the content goes
// to a temporary file in the same folder, which is renamed over the file only
// once it is complete, so that a failure leaves no new file and an existing
// one as it was. A link is followed to the file it names, which keeps its
// permissions. A target that is no regular file is refused, never replaced.
ReplaceResult ReplaceFile(const std::string& path, std::string_view content);

} // namespace lomarek
