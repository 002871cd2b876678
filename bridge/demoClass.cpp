/*
 * Wraps each game request in one callPlatformStatic call and ignores the result, so a missing
 * method is not reported from here.
 */
#include "bridge/demoClass.hpp"

#include <cstdio>

#include "bridge/PlatformSide.hpp"

namespace {

constexpr const char* kStringArgument = "(Ljava/lang/String;)V";

void callActivity(const char* method) {
    callPlatformStatic(PlatformClass::MainActivity, method, activityObjectSignature(), std::nullopt);
}

}  // namespace

// The class name becomes the return type: "org/lumirrow/app/AppActivity" gives
// "()Lorg/lumirrow/app/AppActivity;", so a lookup matches only methods declared to return exactly
// that class.
std::string activityObjectSignature() {
    return std::string("()L") + platformClassName(PlatformClass::MainActivity) + ";";
}

void demoClass::TESKPromotion_ShowMoreButton() { callActivity("showMore"); }

void demoClass::TESKPromotion_HideMoreButton() { callActivity("hideMore"); }

void demoClass::TESKPromotion_ShowHomeScreenPopup(bool show) {
    callActivity(show ? "mainScreenTrue" : "mainScreenFalse");
}

void demoClass::My_LanguageCodeIs(int n) {
    // Room for any 32-bit value: "-2147483648" needs 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    callPlatformStatic(PlatformClass::MainActivity, "call_multilang", kStringArgument, std::string(text));
}

void demoClass::getInstance() { callActivity("getInstance"); }

void demoClass::Open_Share_Sheet() {
    callPlatformStatic(PlatformClass::JniBridge, "SaveImageAndroidJNI", kStringArgument,
                       std::string("Image_Save.png"));
}
