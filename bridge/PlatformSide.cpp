/*
 * Holds the one installed platform side and routes outgoing calls through it. callPlatformStatic
 * records the call before the lookup, so a call whose method is missing still shows up in the
 * event log.
 */
#include "bridge/PlatformSide.hpp"

#include "bridge/DesktopPlatformSide.hpp"
#include "engine/engine.hpp"

#ifndef LUMIRROW_JNI_ACTIVITY_CLASS
#error "LUMIRROW_JNI_ACTIVITY_CLASS is a build setting (bridge/CMakeLists.txt)"
#endif

namespace {

// Being a function-local static, the desktop side is built on first use and does not depend on the
// initialisation order of other source files.
std::unique_ptr<PlatformSide>& installed() {
    static std::unique_ptr<PlatformSide> side = std::make_unique<DesktopPlatformSide>();
    return side;
}

void recordCall(const std::string& name, const std::optional<std::string>& arg) {
    // Without an engine only the record is skipped; the platform call still goes ahead.
    if (!eng::Engine::exists()) return;
    eng::GameEvent e;
    e.kind = "platform";
    e.method = name;
    e.arg = arg;
    eng::events().add(std::move(e));
}

}  // namespace

const char* platformClassName(PlatformClass cls) {
    switch (cls) {
        case PlatformClass::MainActivity: return LUMIRROW_JNI_ACTIVITY_CLASS;
        case PlatformClass::JniBridge: return LUMIRROW_JNI_BRIDGE_CLASS;
        case PlatformClass::Analytics: return LUMIRROW_JNI_ANALYTICS_CLASS;
    }
    return "";
}

const char* analyticsPropertyId() { return LUMIRROW_ANALYTICS_PROPERTY_ID; }

PlatformSide& platformSide() { return *installed(); }

std::unique_ptr<PlatformSide> installPlatformSide(std::unique_ptr<PlatformSide> side) {
    if (!side) side = std::make_unique<DesktopPlatformSide>();
    // After the swap, side holds the previous platform side, and returning it passes ownership to
    // the caller.
    std::swap(side, installed());
    return side;
}

bool callPlatformStatic(PlatformClass cls, const std::string& name, const std::string& signature,
                        const std::optional<std::string>& arg, void (*beforeCall)()) {
    recordCall(name, arg);
    auto method = platformSide().findStaticMethod(cls, name, signature);
    if (!method) return false;
    if (beforeCall) beforeCall();
    method->call(arg);
    return true;
}
