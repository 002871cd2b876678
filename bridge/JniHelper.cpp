/*
 * Keeps one process-wide VM pointer and turns it into a JNI environment for whichever thread asks.
 * setJavaVM must come first, since getEnv returns null until a VM is stored. A thread-local guard
 * undoes an attachment when its thread ends.
 */
#include "bridge/JniHelper.hpp"

#include <atomic>

#include "engine/log.hpp"

namespace {

std::atomic<JavaVM*> g_vm{nullptr};

// Detaches a thread that JniHelper attached, when that thread ends.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { g_vm.store(vm, std::memory_order_release); }

JavaVM* JniHelper::getJavaVM() { return g_vm.load(std::memory_order_acquire); }

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = getJavaVM();
    if (!vm) return nullptr;
    void* env = nullptr;
    jint rc = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (rc == JNI_OK) return static_cast<JNIEnv*>(env);
    if (rc != JNI_EDETACHED) {
        ENG_LOGE("jni", "GetEnv failed (%d)", int(rc));
        return nullptr;
    }
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("lumirrow"), nullptr};
    if (vm->AttachCurrentThread(&env, &args) != JNI_OK) {
        ENG_LOGE("jni", "cannot attach the current thread to the Java VM");
        return nullptr;
    }
    // Reached only when this function did the attaching. A thread the VM already knew keeps a null
    // vm here, so its end does not detach it.
    t_attached.vm = vm;
    return static_cast<JNIEnv*>(env);
}
