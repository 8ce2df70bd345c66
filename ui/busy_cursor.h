#pragma once

#include <cstddef>

namespace lomarek {

// Value lists and table files from this size on (about 100,000 values or
// 45,000 table rows) can hold the window for a good part of a second on a
// slow machine, so the user is shown that it is busy.
inline constexpr std::size_t kBusyTextSize = 1 << 20;

// Shows the busy cursor over the program while it lives, when asked to.
class BusyCursor {
public:
    explicit BusyCursor(bool show);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_shown;
};

} // namespace lomarek
