/*
 * Cuts a byte stream, fed in chunks of any size, into records: lines, except that a line break
 * inside a quoted cell or block comment does not end one. RecordReader keeps its place in m_state
 * across Feed calls and buffers a partial record in m_record. It passes each whole record to the
 * handler, or, once one grows past m_maxRecordBytes, streams it through OnLongStart, OnLongBytes
 * and OnLongEnd. Finish must follow the last Feed. The free functions split a record's text into
 * cells, unquote cells and quote text for output.
 */
#include "lomarek/table_records.h"

#include <algorithm>
#include <cstring>

namespace lomarek {
namespace {

bool IsBlankText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::size_t LineEndSize(std::string_view bytes)
{
    if (bytes.ends_with("\r\n"))
        return 2;
    return bytes.ends_with('\n') || bytes.ends_with('\r') ? 1 : 0;
}

} // namespace

TableRecord MakeRecord(std::string_view bytes, std::uint64_t line, bool blockComments)
{
    TableRecord record;
    record.bytes = bytes;
    record.line = line;
    const std::size_t endSize = LineEndSize(bytes);
    record.content = bytes.substr(0, bytes.size() - endSize);
    record.lineEnd = bytes.substr(record.content.size());
    record.text = record.content;
    if (line == 1 && record.text.starts_with(kByteOrderMark))
        record.text.remove_prefix(kByteOrderMark.size());
    if (record.text.starts_with('#') || (blockComments && record.text.starts_with("/*")))
        record.kind = RecordKind::Comment;
    else if (IsBlankText(record.text))
        record.kind = RecordKind::Blank;
    return record;
}

// A CRLF counts once and a lone CR counts too, so "a\r\nb\rc\n" has 3.
std::uint64_t CountLineEnds(std::string_view bytes)
{
    std::uint64_t count = 0;
    for (std::size_t k = 0; k < bytes.size(); ++k)
        if (bytes[k] == '\n' || (bytes[k] == '\r' && (k + 1 == bytes.size() || bytes[k + 1] != '\n')))
            ++count;
    return count;
}

RecordReader::RecordReader(std::size_t maxRecordBytes, std::string_view separators) : m_maxRecordBytes(maxRecordBytes)
{
    SetSeparators(separators);
}

// Quote, CR and LF are set after the separators, so they keep their own class even when listed as
// separators.
void RecordReader::SetSeparators(std::string_view separators)
{
    std::fill(std::begin(m_class), std::end(m_class), kOther);
    for (const char c : separators)
        m_class[static_cast<unsigned char>(c)] = kSeparator;
    m_class[static_cast<unsigned char>('"')] = kQuote;
    m_class[static_cast<unsigned char>('\n')] = kLineFeed;
    m_class[static_cast<unsigned char>('\r')] = kCarriageReturn;
}

// Just past the end of the record that continues at p, or nullptr when it
// does not end before end; m_state carries what the bytes so far mean.
const char* RecordReader::FindRecordEnd(const char* p, const char* end)
{
    while (p != end) {
        switch (m_state) {
        case State::ByteOrderMark:
            if (static_cast<unsigned char>(*p) == static_cast<unsigned char>(kByteOrderMark[m_markMatched])) {
                ++p;
                if (++m_markMatched == kByteOrderMark.size())
                    m_state = State::RecordStart;
            } else {
                // Part of a mark is text: the line does not start a comment or a quote.
                m_state = m_markMatched == 0 ? State::RecordStart : State::Plain;
            }
            break;
        case State::RecordStart:
            if (*p == '#') {
                m_state = State::Comment;
                ++p;
            } else if (*p == '/' && m_blockComments) {
                m_state = State::SlashSeen;
                ++p;
            } else {
                m_state = State::CellStart;
            }
            break;
        case State::SlashSeen:
            if (*p == '*') {
                m_state = State::Block;
                ++p;
            } else {
                m_state = State::Plain;
            }
            break;
        // With no '*' left in this chunk the block stays open and the record carries on into the
        // next chunk.
        case State::Block: {
            const auto* star = static_cast<const char*>(std::memchr(p, '*', static_cast<std::size_t>(end - p)));
            if (star == nullptr)
                return nullptr;
            p = star + 1;
            m_state = State::BlockStar;
            break;
        }
        case State::BlockStar:
            if (*p == '/') {
                m_state = State::Comment; // the rest of the line belongs to the block
                ++p;
            } else if (*p != '*') {
                m_state = State::Block;
            } else {
                ++p;
            }
            break;
        case State::Comment: {
            // A CR moves to CarriageReturn so that an LF right after it, even one at the start of
            // the next chunk, joins the same line end.
            const char* const stop = std::min(Next('\n', m_nextLineFeed, p, end), Next('\r', m_nextReturn, p, end));
            if (stop == end)
                return nullptr;
            if (*stop == '\n') {
                m_state = State::RecordStart;
                return stop + 1;
            }
            m_state = State::CarriageReturn;
            p = stop + 1;
            break;
        }
        case State::CarriageReturn:
            m_state = State::RecordStart;
            return *p == '\n' ? p + 1 : p;
        case State::Quoted: {
            const char* const quote = Next('"', m_nextQuote, p, end);
            if (quote == end)
                return nullptr;
            p = quote + 1;
            m_state = State::QuoteSeen;
            break;
        }
        // A doubled quote is a literal quote; anything else closes the quoted part, and the cell's
        // rest is Plain.
        case State::QuoteSeen:
            if (*p == '"') {
                m_state = State::Quoted;
                ++p;
            } else {
                m_state = State::Plain;
            }
            break;
        case State::CellStart:
        case State::Plain: {
            const char* const stop = std::min(Next('\n', m_nextLineFeed, p, end), Next('\r', m_nextReturn, p, end));
            bool cellStart = m_state == State::CellStart;
            bool opened = false;
            for (;;) {
                const char* const quote = Next('"', m_nextQuote, p, end);
                if (quote >= stop)
                    break;
                // A quote opens a quoted cell only where a cell starts: at p when the state was
                // CellStart, or right after a separator byte. In the second case quote > p, so
                // quote[-1] lies in this chunk.
                if (quote == p ? cellStart : m_class[static_cast<unsigned char>(quote[-1])] == kSeparator) {
                    p = quote + 1;
                    opened = true;
                    break;
                }
                p = quote + 1; // a quote inside a cell is text
                cellStart = false;
            }
            if (opened) {
                m_state = State::Quoted;
                break;
            }
            // The chunk ends mid-line, so its last byte decides whether the next chunk begins a
            // cell: "a," then "\"b" opens a quote.
            if (stop == end) {
                if (p != end)
                    cellStart = m_class[static_cast<unsigned char>(end[-1])] == kSeparator;
                m_state = cellStart ? State::CellStart : State::Plain;
                return nullptr;
            }
            if (*stop == '\n') {
                m_state = State::RecordStart;
                return stop + 1;
            }
            m_state = State::CarriageReturn;
            p = stop + 1;
            break;
        }
        }
    }
    return nullptr;
}

// The first c at or after p before end, or end; found is where the last
// search found it, so that each byte of a piece is searched once.
const char* RecordReader::Next(char c, const char*& found, const char* p, const char* end)
{
    // found is reused while it is not behind p; a miss is stored as end, so later searches in the
    // same chunk return end without scanning again.
    if (found == nullptr || found < p) {
        const auto* at = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
        found = at ? at : end;
    }
    return found;
}

void RecordReader::Feed(std::string_view bytes, RecordHandler& handler)
{
    // Cached search results point into the previous chunk and must not be reused.
    m_nextLineFeed = m_nextReturn = m_nextQuote = nullptr;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p != end && !m_stopped) {
        const char* const stop = FindRecordEnd(p, end);
        if (m_long) {
            PassLong(std::string_view(p, static_cast<std::size_t>((stop ? stop : end) - p)), handler);
            if (stop == nullptr)
                return;
            EndLong(handler);
            p = stop;
            continue;
        }
        if (stop == nullptr) {
            m_record.append(p, end);
            // Past m_maxRecordBytes the buffered part is handed over and the rest of the record
            // streams through PassLong.
            if (m_record.size() > m_maxRecordBytes)
                StartLong(handler);
            return;
        }
        // stable is true when the record views this chunk and false when it views m_record, which
        // is cleared right after the call.
        if (m_record.empty()) {
            Deliver(std::string_view(p, static_cast<std::size_t>(stop - p)), true, handler);
        } else {
            m_record.append(p, stop);
            Deliver(m_record, false, handler);
            m_record.clear();
        }
        p = stop;
    }
}

// A last record with no line end is delivered here, with an empty lineEnd.
void RecordReader::Finish(RecordHandler& handler)
{
    if (m_stopped)
        return;
    if (m_long) {
        EndLong(handler);
    } else if (!m_record.empty()) {
        Deliver(m_record, false, handler);
        m_record.clear();
    }
    m_state = State::RecordStart;
}

// line is the record's first line, and m_line moves past every line end inside it, quoted ones
// too. A record that arrived whole but exceeds m_maxRecordBytes still takes the long callbacks,
// unless the handler stops in OnLongStart.
void RecordReader::Deliver(std::string_view bytes, bool stable, RecordHandler& handler)
{
    const std::uint64_t line = m_line;
    m_line += CountLineEnds(bytes);
    if (bytes.size() <= m_maxRecordBytes) {
        handler.OnRecord(MakeRecord(bytes, line, m_blockComments), stable);
        return;
    }
    const TableRecord record = MakeRecord(bytes, line, m_blockComments);
    handler.OnLongStart(line, record.kind);
    if (m_stopped)
        return;
    handler.OnLongBytes(record.content);
    handler.OnLongEnd(record.lineEnd);
}

void RecordReader::StartLong(RecordHandler& handler)
{
    // The kind is judged from the bytes buffered so far, which hold at least the record's start.
    const TableRecord record = MakeRecord(m_record, m_line, m_blockComments);
    handler.OnLongStart(m_line, record.kind);
    if (m_stopped)
        return;
    m_long = true;
    m_heldEnd.clear();
    m_lastCarriageReturn = false;
    PassLong(m_record, handler);
    m_record.clear();
}

// Passes bytes on, all but a line end at their end, which waits: it may be
// the record's own line end, which goes after the new cells.
void RecordReader::PassLong(std::string_view bytes, RecordHandler& handler)
{
    if (bytes.empty())
        return;
    // m_lastCarriageReturn carries a CR across pieces, so a CRLF split between two pieces counts
    // one line.
    for (const char c : bytes) {
        if (c == '\r' || (c == '\n' && !m_lastCarriageReturn))
            ++m_line;
        m_lastCarriageReturn = c == '\r';
    }
    // A record ended by CR whose LF arrives as the next piece gets a lone "\n" here; it joins the
    // held CR. So pieces "abc\r" then "\n" pass "abc" and end with "\r\n".
    if (bytes == "\n" && m_heldEnd == "\r") {
        m_heldEnd = "\r\n";
        return;
    }
    // A held end followed by more bytes was not the record's end, so it goes on as content.
    if (!m_heldEnd.empty())
        handler.OnLongBytes(m_heldEnd);
    const std::size_t endSize = LineEndSize(bytes);
    handler.OnLongBytes(bytes.substr(0, bytes.size() - endSize));
    m_heldEnd.assign(bytes.substr(bytes.size() - endSize));
}

void RecordReader::EndLong(RecordHandler& handler)
{
    m_long = false;
    handler.OnLongEnd(m_heldEnd);
    m_heldEnd.clear();
}

// Returns at most limit cells as raw views into text: quotes and any text after a closing quote
// stay in. A quoted cell runs past delimiters and doubled quotes to its closing quote, or to the
// end if unclosed. With a space delimiter, runs of spaces count as one and edge spaces give no
// empty cell, so "a  b " gives a and b. With a comma, "a,," gives a and two empty cells.
void SplitCells(std::string_view text, char delimiter, std::size_t limit, std::vector<std::string_view>& cells)
{
    cells.clear();
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool spaces = delimiter == ' ';
    if (spaces) {
        while (p != end && *p == ' ')
            ++p;
        if (p == end)
            return;
    }
    while (cells.size() < limit) {
        const char* const start = p;
        if (p != end && *p == '"') {
            ++p;
            for (;;) {
                const auto* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
                if (quote == nullptr) {
                    p = end;
                    break;
                }
                p = quote + 1;
                if (p == end || *p != '"')
                    break;
                ++p;
            }
        }
        const auto* stop = static_cast<const char*>(std::memchr(p, delimiter, static_cast<std::size_t>(end - p)));
        cells.emplace_back(start, static_cast<std::size_t>((stop ? stop : end) - start));
        if (stop == nullptr)
            return;
        p = stop + 1;
        if (spaces) {
            while (p != end && *p == ' ')
                ++p;
            if (p == end)
                return;
        }
    }
}

// Drops the enclosing quotes and halves doubled ones, keeping text after the closing quote:
// "\"a\"\"b\"c" gives a"bc. A result in scratch is valid until scratch changes; unquoted input
// comes back as is.
std::string_view Unquote(std::string_view raw, std::string& scratch)
{
    if (raw.empty() || raw.front() != '"')
        return raw;
    scratch.clear();
    std::size_t i = 1;
    while (i < raw.size()) {
        if (raw[i] == '"') {
            if (i + 1 < raw.size() && raw[i + 1] == '"') {
                scratch += '"';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        scratch += raw[i++];
    }
    scratch.append(raw.substr(std::min(i, raw.size())));
    return scratch;
}

// Trimming follows unquoting, so spaces inside the quotes at either edge are removed too.
std::string_view CellValue(std::string_view raw, std::string& scratch)
{
    std::string_view text = Unquote(raw, scratch);
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

// Leaves out each quoted section that starts a cell, its quotes included. A cell starts at the
// beginning or right after a byte from separators; a quote elsewhere is kept as text.
std::string UnquotedBytes(std::string_view text, std::string_view separators)
{
    std::string outside;
    bool cellStart = true;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (cellStart && text[k] == '"') {
            // To the closing quote; a doubled quote stays inside.
            for (++k; k < text.size(); ++k) {
                if (text[k] != '"')
                    continue;
                if (k + 1 < text.size() && text[k + 1] == '"')
                    ++k;
                else
                    break;
            }
            cellStart = false;
            continue;
        }
        outside += text[k];
        cellStart = separators.find(text[k]) != std::string_view::npos;
    }
    return outside;
}

// Quotes only when the text holds the delimiter, a quote or a line break, doubling inner quotes:
// say "hi" becomes "say ""hi""".
std::string CellText(std::string_view text, char delimiter)
{
    const bool plain = std::none_of(text.begin(), text.end(), [delimiter](char c) {
        return c == delimiter || c == '"' || c == '\r' || c == '\n';
    });
    if (plain)
        return std::string(text);
    std::string cell = "\"";
    for (const char c : text) {
        if (c == '"')
            cell += '"';
        cell += c;
    }
    return cell + '"';
}

} // namespace lomarek
