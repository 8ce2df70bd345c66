/*
 * Lets the CLI tests run the convert command in process. ScriptedInput stands in for standard
 * input or an input file, handing out prescribed pieces. RunCli gives the whole input as one piece
 * to RunConvert, with a CollectingSink for output and a string stream for errors, and returns the
 * status and both texts as an Outcome.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "convert_command.h"
#include "collecting_sink.h"
#include "lomarek/stream_io.h"

namespace lomarek::testing {

// Standard input or an INPUT file as a test scripts it: pieces one per read,
// then the end, a read error, or the same piece for ever.
class ScriptedInput final : public InputStream {
public:
    // After the last piece: End returns 0, Fail returns -1, and Repeat serves the last piece again
    // for ever; an empty list ends rather than repeating.
    enum class Then { End, Fail, Repeat };

    explicit ScriptedInput(std::vector<std::string> pieces, Then then = Then::End,
                           std::function<void(std::size_t)> beforePiece = nullptr)
        : m_pieces(std::move(pieces)), m_then(then), m_beforePiece(std::move(beforePiece))
    {
    }

    std::ptrdiff_t Read(char* buffer, std::size_t size) override
    {
        ++reads;
        if (m_next == m_pieces.size()) {
            if (m_then == Then::Fail)
                return -1;
            if (m_then == Then::End || m_pieces.empty())
                return 0;
            m_next = m_pieces.size() - 1;
        }
        // Called once per piece, before its first byte goes out, with the piece's index.
        if (m_beforePiece && m_offset == 0)
            m_beforePiece(m_next);
        // A piece longer than the reader asks for takes several reads.
        const std::string& piece = m_pieces[m_next];
        // m_offset marks how much of the current piece has gone out: a 6-byte piece read with size
        // 4 gives 4 bytes, then 2, then the next piece starts.
        const std::size_t count = std::min(size, piece.size() - m_offset);
        std::copy_n(piece.data() + m_offset, count, buffer);
        m_offset += count;
        if (m_offset == piece.size()) {
            ++m_next;
            m_offset = 0;
        }
        return static_cast<std::ptrdiff_t>(count);
    }
    std::string ErrorText() const override { return "Input/output error"; }
    std::optional<FileIdentity> Identity() const override { return identity; }

    std::optional<FileIdentity> identity;
    std::size_t reads = 0;

private:
    std::vector<std::string> m_pieces;
    std::size_t m_next = 0;
    std::size_t m_offset = 0;
    Then m_then;
    std::function<void(std::size_t)> m_beforePiece;
};

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

inline Outcome RunCli(const std::vector<std::string>& args, const std::string& input = "")
{
    ScriptedInput in({input});
    CollectingSink out;
    std::ostringstream err;
    const int status = RunConvert(args, OpenInputFile, in, out, err);
    return {status, out.text, err.str()};
}

} // namespace lomarek::testing
