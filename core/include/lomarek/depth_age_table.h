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

// How a field of a data line read as a number.
enum class FieldReading : std::uint8_t {
    Number,          // the trimmed field is wholly a number
    TrailingText,    // a number followed by other text ("1000 yr")
    NoNumber,        // no number at all (read as 0)
    DecimalCommaCut, // the number stopped at a comma that a digit follows ("1,5" read as 1)
};

struct DataLineReport {
    std::uint64_t line; // 1-based, counting every line
    char separator;
    // The line also holds a tab or comma besides the chosen space, or a comma
    // besides the chosen tab.
    bool otherSeparators;
    FieldReading depth;
    FieldReading age;
    // For a line the comma splits: its commas, and whether it holds a semicolon.
    std::uint32_t commas = 0;
    bool semicolons = false;
};

// Told what the reader met, for a checker that explains a table to its user;
// the reading itself does not depend on it.
class SettingFileObserver {
public:
    virtual ~SettingFileObserver() = default;
    virtual void OnDataLine(const DataLineReport&) {}
    // A UTF-8 byte-order mark at the start of the file.
    virtual void OnByteOrderMark() {}
    // A 0x1A byte ended the input on that line.
    virtual void OnEndOfTextByte(std::uint64_t /*line*/) {}
    // A CR not followed by LF inside that line.
    virtual void OnLoneCarriageReturn(std::uint64_t /*line*/) {}
};

// The file line of every row, held as the rows whose line does not follow
// the row before, so that a table without comments costs no memory.
class RowLines : public SettingFileObserver {
public:
    void OnDataLine(const DataLineReport& report) override;
    // 1-based; row counts from 0 in the order the rows were read.
    std::uint64_t LineOf(std::uint32_t row) const;

private:
    struct Jump {
        std::uint32_t row;
        std::uint64_t line;
    };
    std::uint32_t m_rows = 0;
    std::vector<Jump> m_jumps;
};

// Reads a setting file into the table's columns and m_nPoints; never touches
// m_bTableLoaded. A file that cannot be opened leaves the table as it was.
// Memory stays bounded whatever the length of a line.
LoadResult LoadSettingFile(const std::string& path, DepthAgeTable& table, SettingFileObserver* observer = nullptr);

// The same reading, from bytes already opened.
LoadResult ReadSettingFile(ByteSource& source, DepthAgeTable& table, SettingFileObserver* observer = nullptr);

// Why a load failed, in the words of the command-line converter's message.
std::string DescribeLoadFailure(const LoadResult& result);

// The one-line message of the command-line tools for a table that cannot be
// loaded: "Depth-Age Setting File Error: PATH: why", without a line end.
std::string DescribeLoadError(const std::string& path, const LoadResult& result);

} // namespace lomarek
