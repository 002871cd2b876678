// The headless test harness (see harness.hpp).
