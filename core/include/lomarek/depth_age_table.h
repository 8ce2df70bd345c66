#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lomarek/byte_source.h"

namespace lomarek {

// The tie points of a depth-age setting file, as the converter view holds them.
// m_nPoints and the columns are read only while m_bTableLoaded is true.
struct DepthAgeTable {
    bool m_bTableLoaded = false;
    std::vector<double> m_depths;
    std::vector<double> m_ages;
    std::uint32_t m_nPoints = 0;
};

enum class LoadStatus {
    Loaded,
    CannotOpen,
    NotRegularFile,
    NoSeparator,
    TooFewRows,
    ReadError,
    TooManyRows,
    OutOfMemory,
};

struct LoadResult {
    LoadStatus status = LoadStatus::CannotOpen;
    // The 1-based line that has no separator, for LoadStatus::NoSeparator.
    std::uint64_t line = 0;

    bool ok() const { return status == LoadStatus::Loaded; }
};

// How a field read as a number: wholly a number once trimmed; a number
// followed by other text ("1000 yr"); no number at all (read as 0); or a
// number cut at a comma followed by a digit ("1,5" read as 1).
enum class FieldReading : std::uint8_t { Number, TrailingText, NoNumber, DecimalCommaCut };

struct DataLineReport {
    std::uint64_t line = 0; // 1-based, counting every line of the file
    char separator = ' ';
    // The line also holds a tab or comma beside the chosen space, or a comma
    // beside the chosen tab.
    bool otherSeparators = false;
    FieldReading depth = FieldReading::Number;
    FieldReading age = FieldReading::Number;
};

// What a reading saw beyond the rows, for a checker; the rows themselves do
// not depend on whether anybody listens.
class SettingFileObserver {
public:
    virtual ~SettingFileObserver() = default;
    virtual void OnDataLine(const DataLineReport&) {}
    virtual void OnByteOrderMark() {}
    // A 0x1A byte (Ctrl-Z) ended the input on that line.
    virtual void OnEndOfTextByte(std::uint64_t /*line*/) {}
    // A carriage return not followed by a line feed inside that line.
    virtual void OnLoneCarriageReturn(std::uint64_t /*line*/) {}
};

// Reads a setting file into the table's columns and m_nPoints; never touches
// m_bTableLoaded. A file that cannot be opened leaves the table as it was.
LoadResult LoadSettingFile(const std::string& path, DepthAgeTable& table, SettingFileObserver* observer = nullptr);

// The same reading, from bytes already opened.
LoadResult ReadSettingFile(ByteSource& source, DepthAgeTable& table, SettingFileObserver* observer = nullptr);

// Why a load failed, in the words of the command-line converter's message.
std::string DescribeLoadFailure(const LoadResult& result);

} // namespace lomarek
