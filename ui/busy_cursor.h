#pragma once

#include <cstddef>

namespace lomarek {

// Texts from this size on (about 100,000 lines of numbers) take the window
// long enough to go through that the user should see it is busy.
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
