#pragma once

#include <sys/syscall.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace lomarek::testing {

// The handshake of the tests that a reader waits on an empty non-blocking
// descriptor: true once the thread or process at procPath ("/proc/PID" or
// "/proc/self/task/TID") sleeps in poll, which is where it waits. False when
// finished() turns true first (the reader never waited) or after 30 s.
inline bool SleepsInPoll(const std::string& procPath, const std::function<bool()>& finished)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!finished() && std::chrono::steady_clock::now() < giveUp) {
        std::ifstream file(procPath + "/syscall");
        long number = -1;
        if (file >> number) {
#ifdef SYS_poll
            if (number == SYS_poll)
                return true;
#endif
            if (number == SYS_ppoll)
                return true;
        }
        std::this_thread::yield();
    }
    return false;
}

} // namespace lomarek::testing
