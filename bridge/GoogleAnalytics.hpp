// The game's face of the platform's analytics class: the tracker set-up at launch and one screen
// view per screen opening. A missing method is logged and skipped.
#pragma once

#include <string>

class GoogleAnalytics {
public:
    GoogleAnalytics() = delete;

    static void setTrackerWithTrackingId(const std::string& id);
    static void sendScreen(const std::string& name);
};
