#pragma once

#include <QString>

#include <optional>

namespace lomarek {

// The two values that the form keeps between runs, in the per-user INI file
// that QSettings would use for "Tessavine"/"Lomarek" (group "Settings"):
// Tessavine/Lomarek.conf in the user's configuration folder.
// The file is read and written here, not through QSettings, so that no
// lock, pipe or device can make the program wait, and so that a path that
// is not a regular file is never replaced.
struct StoredSettings {
    std::optional<QString> method; // "InterpolationMethod"
    std::optional<QString> path;   // "DepthAgeFile"
};

// The stored values; a value that is missing, or a file that is not a
// readable regular file, gives nothing.
StoredSettings ReadStoredSettings();

// Stores both values, keeping the rest of the file. Skipped without a word
// when the file cannot be written, or when its path (followed through
// symbolic links) names anything but a regular file.
void WriteStoredSettings(const QString& method, const QString& path);

} // namespace lomarek
