#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lomarek {

// What the first bytes of an input show it to be.
enum class InputKind : unsigned char {
    Text,
    Undecided,    // too few bytes yet: they begin as a file signature does
    XlsxWorkbook, // a zip archive with Excel parts
    OdsWorkbook,  // a zip archive of an OpenDocument spreadsheet
    ZipArchive,
    OleDocument,  // Excel 97-2003 (.xls) and the other Office files of its time
    Utf16Text,
    Gzip,
    Pdf,
    BinaryData, // a NUL byte
};

// The bytes at the start of an input that tell binary data from text.
inline constexpr std::size_t kRecognitionWindow = 8192;

bool IsBinary(InputKind kind);

// Tells binary input from text by a file signature at its start or a NUL byte
// in its first kRecognitionWindow bytes, which may arrive in pieces of any
// size: every way of cutting them gives the same answer.
class InputRecognizer {
public:
    // Looks at the next piece. Undecided: the caller holds this piece and the
    // next ones until an answer comes, at the latest when the window is full
    // or at Finish.
    InputKind Look(std::string_view piece);
    // At the end of the input: a start still undecided is decided as it stands.
    InputKind Finish();
    InputKind Kind() const { return m_kind; }
    // Whether further bytes can change the answer no more.
    bool Settled() const { return IsBinary(m_kind) || (m_kind == InputKind::Text && m_seen >= kRecognitionWindow); }

private:
    void Decide(bool atEnd);

    InputKind m_kind = InputKind::Undecided;
    bool m_signaturePending = true;
    std::string m_start; // the window's bytes while a signature may show
    std::string m_head;  // the first few bytes
    std::size_t m_seen = 0;
    bool m_nul = false;
};

// Holds the first pieces of an input until they show whether it is text, so
// that a reader is given text only, in pieces of any size.
class TextGate {
public:
    // The bytes to read now: the held start joined with piece once the input
    // shows text, else nothing (Kind() tells a binary input from one still
    // undecided). The view lasts until the next call.
    std::string_view Pass(std::string_view piece);
    // At the end of the input: the start still held, or nothing for binary input.
    std::string_view Finish();
    InputKind Kind() const { return m_recognizer.Kind(); }

private:
    InputRecognizer m_recognizer;
    std::string m_held;   // the start while it is undecided
    std::string m_passed; // the start once passed on
};

// What the whole start of an input (up to kRecognitionWindow bytes, all of a
// shorter input) shows it to be; never Undecided.
InputKind RecognizeInput(std::string_view start);

// Why binary input cannot be read, to follow the input's name:
// "looks like a spreadsheet workbook (.xlsx); save it as CSV".
std::string DescribeBinaryInput(InputKind kind);

} // namespace lomarek
