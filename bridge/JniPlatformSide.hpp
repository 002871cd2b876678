// The platform side of the app, reached through the Java Native Interface: static methods of the
// main activity, JNI bridge and analytics classes, found by name and signature at every call on
// the calling thread's environment. Also home of the two native callbacks the bridge class
// declares: exported by the JNI naming rule for the bridge class of the build, and registrable on
// any class with registerNativeCallbacks.
#pragma once

#include <jni.h>

#include <string>

#include "bridge/PlatformSide.hpp"

class JniPlatformSide : public PlatformSide {
public:
    struct ClassNames {
        std::string activity, bridge, analytics;  // JNI form: "org/lumirrow/app/AppActivity"
    };
    // The class names of the build.
    JniPlatformSide();
    explicit JniPlatformSide(ClassNames names) : names_(std::move(names)) {}

    std::unique_ptr<PlatformMethod> findStaticMethod(PlatformClass cls, const std::string& name,
                                                     const std::string& signature) override;

private:
    ClassNames names_;
};

// Binds the native methods ScaleMyView (String) and saveShareCallback () of `className` to the
// game's callbacks. False (with a log line, no pending exception) when the class or a method is missing.
bool registerNativeCallbacks(JNIEnv* env, const char* className);

extern "C" {
// The library's load hook: keeps the VM, binds the callbacks on the bridge class of the build and
// installs JniPlatformSide.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
}
