#include <csignal>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "convert_command.h"
#include "lomarek/stream_io.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv)
{
#ifdef SIGPIPE
    // A closed pipe is a failed write like a full disk: said, with status 1,
    // not a silent death by the signal.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef _WIN32
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
#endif
    lomarek::DescriptorInput standardInput(0, false);
    lomarek::DescriptorOutput standardOutput(1);
    try {
        return lomarek::RunConvert(std::vector<std::string>(argv + 1, argv + argc), lomarek::OpenInputFile,
                                   standardInput, standardOutput, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "lomarek-convert: not enough memory\n";
        return 1;
    }
}
