// The Java VM the game runs in, and the JNI environment of the calling thread.
#pragma once

#include <jni.h>

class JniHelper {
public:
    JniHelper() = delete;

    // Kept from JNI_OnLoad (or given by an embedder that created the VM).
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's environment; a thread the VM does not know yet is attached (and
    // detached again when it ends). Null without a VM or when attaching fails.
    static JNIEnv* getEnv();
};
