#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "lomarek/stream_io.h"

namespace lomarek {

// The command-line converter: args are the arguments after the program name.
// Reads the value list, or with --column the data table, from the file named
// in args, opened with openInput, or else from standardInput, and writes to
// output as the entries complete, so output begins before the input ends.
// Messages go to err. Returns the exit status: 0 done, 1 a table, input,
// output or memory failure (reported on err; the output then holds at most
// the lines of the entries read before it), 2 usage error (a column the data
// table lacks included), 3 a data table with unreadable cells, written whole;
// with --check, 4 for a table that loads with warnings.
int RunConvert(const std::vector<std::string>& args, const InputOpener& openInput, InputStream& standardInput,
               OutputSink& output, std::ostream& err);

} // namespace lomarek
