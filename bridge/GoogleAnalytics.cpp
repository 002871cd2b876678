/*
 * Sends two analytics calls, each with one text argument, through callPlatformStatic; a false
 * result means the lookup failed and leaves only a debug line.
 */
#include "bridge/GoogleAnalytics.hpp"

#include "bridge/PlatformSide.hpp"
#include "engine/log.hpp"

namespace {

constexpr const char* kTag = "GoogleAnalyticsJni";
constexpr const char* kStringArgument = "(Ljava/lang/String;)V";

}  // namespace

void GoogleAnalytics::setTrackerWithTrackingId(const std::string& id) {
    if (!callPlatformStatic(PlatformClass::Analytics, "setTrackerWithTrackingId", kStringArgument, id))
        ENG_LOGD(kTag, "Failed to find static method of setTrackerWithTrackingId");
}

void GoogleAnalytics::sendScreen(const std::string& name) {
    // The lambda runs only once the method is found, so "called" and the failure line below never
    // appear for the same call.
    if (!callPlatformStatic(PlatformClass::Analytics, "sendScreen", kStringArgument, name,
                            [] { ENG_LOGD(kTag, "called"); }))
        ENG_LOGD(kTag, "Failed to find static method of sendScreen");
}
