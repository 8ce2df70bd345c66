#include "lomarek/binary_input.h"

#include <algorithm>
#include <array>

namespace lomarek {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kZip = "PK\x03\x04"sv;
// The bytes that tell UTF-16 text: a byte-order mark and two characters.
constexpr std::size_t kHeadBytes = 6;

struct Signature {
    std::string_view bytes;
    InputKind kind;
};

constexpr std::array kSignatures = {
    Signature{kZip, InputKind::ZipArchive},
    Signature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, InputKind::OleDocument},
    Signature{"\x1F\x8B"sv, InputKind::Gzip},
    Signature{"%PDF-"sv, InputKind::Pdf},
};

// A zip archive's first entry: its name and what follows the name.
InputKind ZipKind(std::string_view start)
{
    // The local header: 30 bytes, the name's length at 26, the extra field's at 28.
    if (start.size() >= 30) {
        const auto le16 = [&](std::size_t at) {
            return static_cast<std::size_t>(static_cast<unsigned char>(start[at])) |
                   static_cast<std::size_t>(static_cast<unsigned char>(start[at + 1])) << 8;
        };
        const std::string_view rest = start.substr(30);
        if (rest.substr(0, le16(26)) == "mimetype" &&
            rest.substr(le16(26) + le16(28)).starts_with("application/vnd.oasis.opendocument.spreadsheet"))
            return InputKind::OdsWorkbook;
    }
    // Excel keeps its parts under xl/, and every entry has a local header.
    if (start.find("xl/") != std::string_view::npos)
        return InputKind::XlsxWorkbook;
    return InputKind::ZipArchive;
}

// What input with a NUL byte is, told by its first bytes (kHeadBytes of them):
// ASCII written as UTF-16, after its byte-order mark if any, has a NUL beside
// each character.
InputKind NulKind(std::string_view head)
{
    if (head.starts_with("\xFF\xFE"sv) || head.starts_with("\xFE\xFF"sv))
        head.remove_prefix(2);
    const auto beside = [&](std::size_t at) {
        return head.size() >= 4 && head[at] == '\0' && head[at + 2] == '\0' && head[1 - at] != '\0' &&
               head[3 - at] != '\0';
    };
    return beside(0) || beside(1) ? InputKind::Utf16Text : InputKind::BinaryData;
}

// The kind a file signature at the start shows: Text without one, Undecided
// while start may still become one. complete: start is all of the window, or
// all of the input.
InputKind SignatureKind(std::string_view start, bool complete)
{
    for (const Signature& signature : kSignatures) {
        if (start.starts_with(signature.bytes)) {
            if (signature.kind != InputKind::ZipArchive)
                return signature.kind;
            return complete ? ZipKind(start) : InputKind::Undecided;
        }
        if (!complete && signature.bytes.starts_with(start))
            return InputKind::Undecided;
    }
    return InputKind::Text;
}

} // namespace

bool IsBinary(InputKind kind)
{
    return kind != InputKind::Text && kind != InputKind::Undecided;
}

InputKind InputRecognizer::Look(std::string_view piece)
{
    if (IsBinary(m_kind))
        return m_kind;
    const std::string_view window = piece.substr(0, kRecognitionWindow - m_seen);
    if (m_head.size() < kHeadBytes)
        m_head.append(window.substr(0, kHeadBytes - m_head.size()));
    if (m_signaturePending)
        m_start.append(window);
    m_seen += window.size();
    m_nul = m_nul || window.find('\0') != std::string_view::npos;
    Decide(false);
    return m_kind;
}

InputKind InputRecognizer::Finish()
{
    if (!IsBinary(m_kind))
        Decide(true);
    return m_kind;
}

void InputRecognizer::Decide(bool atEnd)
{
    const bool complete = atEnd || m_seen == kRecognitionWindow;
    if (m_signaturePending) {
        m_kind = SignatureKind(m_start, complete);
        if (m_kind == InputKind::Undecided)
            return;
        m_signaturePending = false;
        std::string().swap(m_start);
        if (m_kind != InputKind::Text)
            return;
    }
    if (m_nul)
        m_kind = m_head.size() < kHeadBytes && !complete ? InputKind::Undecided : NulKind(m_head);
    else
        m_kind = InputKind::Text;
}

InputKind RecognizeInput(std::string_view start)
{
    InputRecognizer recognizer;
    recognizer.Look(start);
    return recognizer.Finish();
}

std::string DescribeBinaryInput(InputKind kind)
{
    switch (kind) {
    case InputKind::Text:
    case InputKind::Undecided:
        break;
    case InputKind::XlsxWorkbook:
        return "looks like a spreadsheet workbook (.xlsx); save it as CSV";
    case InputKind::OdsWorkbook:
        return "looks like a spreadsheet workbook (.ods); save it as CSV";
    case InputKind::ZipArchive:
        return "looks like a zip archive, not text; unpack it, or save it as CSV";
    case InputKind::OleDocument:
        return "looks like an Excel 97-2003 workbook (.xls) or another Office file; save it as CSV";
    case InputKind::Utf16Text:
        return "looks like UTF-16 text; save it as UTF-8 (\"CSV UTF-8\")";
    case InputKind::Gzip:
        return "looks like gzip-compressed data; unpack it first";
    case InputKind::Pdf:
        return "looks like a PDF document, not text; save the table as CSV";
    case InputKind::BinaryData:
        return "looks like binary data, not text: it holds a NUL byte";
    }
    return {};
}

std::string_view TextGate::Pass(std::string_view piece)
{
    const InputKind kind = m_recognizer.Settled() ? m_recognizer.Kind() : m_recognizer.Look(piece);
    if (IsBinary(kind))
        return {};
    if (kind == InputKind::Undecided) {
        m_held.append(piece);
        return {};
    }
    if (m_held.empty())
        return piece;
    m_passed = std::move(m_held);
    m_held.clear();
    m_passed.append(piece);
    return m_passed;
}

std::string_view TextGate::Finish()
{
    if (IsBinary(m_recognizer.Finish()))
        return {};
    m_passed = std::move(m_held);
    m_held.clear();
    return m_passed;
}

} // namespace lomarek
