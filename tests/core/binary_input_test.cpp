/*
 * Checks how the first bytes of an input are sorted into text or a recognized binary kind, and the
 * message each binary kind gets. RecognizeInput sees the window at once. InputRecognizer is fed
 * pieces of 1, 3, 7 and 4096 bytes and must reach the same kind for every case, so a signature
 * split across pieces is still found.
 */
#include "lomarek/binary_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lomarek {
namespace {

using namespace std::string_literals;

// The start of a zip archive whose first entry has the given name and data.
std::string ZipStart(const std::string& name, const std::string& data)
{
    // Four signature bytes and 22 filler bytes put the name's length at offset 26, written as a
    // low byte and a zero high byte, so names must be shorter than 256 bytes.
    std::string header = "PK\x03\x04"s + std::string(22, '\x01');
    header += static_cast<char>(name.size());
    header += '\0';
    header += "\0\0"s; // no extra field
    return header + name + data;
}

struct Case {
    const char* name;
    std::string bytes;
    InputKind kind;
    std::string message;
};

std::vector<Case> Cases()
{
    const std::string xls = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s + std::string(40, '\0');
    // Edge cases: text that merely starts like a signature, or is too short to hold one, stays
    // text, and invalid UTF-8 or Latin-1 bytes are text too. A NUL counts only inside the window,
    // so one at offset 8010 makes binary data and one at offset kRecognitionWindow does not.
    return {
        {"csv", "depth,age\n1,2\n", InputKind::Text, ""},
        {"empty", "", InputKind::Text, ""},
        {"utf8_byte_order_mark", "\xEF\xBB\xBF" "depth\n", InputKind::Text, ""},
        {"latin1_and_invalid_utf8", "\xff\xfe 1\n\xd0\xcf" " 2\n", InputKind::Text, ""},
        {"begins_as_a_zip_but_is_text", "PK,depth\n1,2\n", InputKind::Text, ""},
        {"short_text_that_begins_as_a_signature", "%PD", InputKind::Text, ""},
        {"xlsx", ZipStart("[Content_Types].xml", "<Types/>") + ZipStart("xl/workbook.xml", "<w/>"),
         InputKind::XlsxWorkbook, "looks like a spreadsheet workbook (.xlsx); save it as CSV"},
        {"ods", ZipStart("mimetype", "application/vnd.oasis.opendocument.spreadsheet"), InputKind::OdsWorkbook,
         "looks like a spreadsheet workbook (.ods); save it as CSV"},
        {"other_zip", ZipStart("notes.txt", "hello"), InputKind::ZipArchive,
         "looks like a zip archive, not text; unpack it, or save it as CSV"},
        {"xls", xls, InputKind::OleDocument,
         "looks like an Excel 97-2003 workbook (.xls) or another Office file; save it as CSV"},
        {"utf16_little_endian_with_mark", "\xFF\xFE" "d\0,\0a\0\n\0"s, InputKind::Utf16Text,
         "looks like UTF-16 text; save it as UTF-8 (\"CSV UTF-8\")"},
        {"utf16_big_endian", "\0d\0,\0a"s, InputKind::Utf16Text,
         "looks like UTF-16 text; save it as UTF-8 (\"CSV UTF-8\")"},
        {"gzip", "\x1F\x8B\x08\x00"s, InputKind::Gzip, "looks like gzip-compressed data; unpack it first"},
        {"pdf", "%PDF-1.7\n", InputKind::Pdf, "looks like a PDF document, not text; save the table as CSV"},
        {"nul_late_in_the_window", "depth,age\n" + std::string(8000, 'x') + '\0', InputKind::BinaryData,
         "looks like binary data, not text: it holds a NUL byte"},
        {"nul_beyond_the_window", std::string(kRecognitionWindow, 'x') + '\0', InputKind::Text, ""},
    };
}

TEST(RecognizeInput, SignaturesAndNulBytes)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecognizeInput(c.bytes.substr(0, kRecognitionWindow)), c.kind);
        EXPECT_EQ(IsBinary(c.kind) ? DescribeBinaryInput(c.kind) : "", c.message);
    }
}

TEST(InputRecognizer, PiecesOfEverySizeGiveTheSameAnswer)
{
    for (const Case& c : Cases()) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{4096}}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            InputRecognizer recognizer;
            // Feeding stops once the recognizer is settled, and for empty input no piece is fed at
            // all; Finish must answer from what it saw.
            for (std::size_t at = 0; at < c.bytes.size() && !recognizer.Settled(); at += piece)
                recognizer.Look(std::string_view(c.bytes).substr(at, piece));
            EXPECT_EQ(recognizer.Finish(), c.kind);
        }
    }
}

} // namespace
} // namespace lomarek
