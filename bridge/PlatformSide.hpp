// The seam between the game and the app's platform side. The game calls static methods of three
// platform classes by name and signature, with at most one text argument; the platform side may
// lack any of them, in which case the call is skipped. Two faces exist: JniPlatformSide (the real
// app, through the Java Native Interface) and DesktopPlatformSide (the desktop program: log lines
// only, plus a local share sheet). The desktop face is installed until another one is.
#pragma once

#include <memory>
#include <optional>
#include <string>

enum class PlatformClass {
    MainActivity,  // promotion button and popup, app language, main screen's back key
    JniBridge,     // share sheet; declares the two native callbacks
    Analytics,     // screen views
};

// The class names of the platform side in JNI form ("org/lumirrow/app/AppActivity"); build settings.
const char* platformClassName(PlatformClass cls);
// The analytics property identifier the tracker is configured with at launch; a build setting.
const char* analyticsPropertyId();

// A static method that was found; calling it releases everything the call created.
class PlatformMethod {
public:
    virtual ~PlatformMethod() = default;
    virtual void call(const std::optional<std::string>& arg) = 0;
};

class PlatformSide {
public:
    virtual ~PlatformSide() = default;
    // Null when the class or the method (name and signature) does not exist.
    virtual std::unique_ptr<PlatformMethod> findStaticMethod(PlatformClass cls, const std::string& name,
                                                             const std::string& signature) = 0;
};

// The installed platform side (a DesktopPlatformSide until one is installed).
PlatformSide& platformSide();
// Installs `side` and returns the previous one; null installs a fresh DesktopPlatformSide.
// Engine thread only.
std::unique_ptr<PlatformSide> installPlatformSide(std::unique_ptr<PlatformSide> side);

// One outgoing call, the way demoClass and GoogleAnalytics make them: records it in the engine's
// event log as {"kind":"platform","method":name,"arg":...}, looks the method up on the installed
// platform side and, when found, runs `beforeCall` and calls it. Returns false when the lookup failed.
bool callPlatformStatic(PlatformClass cls, const std::string& name, const std::string& signature,
                        const std::optional<std::string>& arg, void (*beforeCall)() = nullptr);
