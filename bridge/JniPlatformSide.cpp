/*
 * Turns a class, method name and signature into a callable Java static method, and carries Java's
 * two callbacks back into the game. findStaticMethod checks the signature's shape before any JNI
 * lookup, then hands the class reference and method id to a JniStaticMethod for one thread's use.
 * A failed class or method lookup clears its Java exception before returning null. JNI_OnLoad
 * stores the VM before it installs this side, because lookups get their environment through
 * JniHelper.
 */
#include "bridge/JniPlatformSide.hpp"

#include <vector>

#include "bridge/JniHelper.hpp"
#include "bridge/NativeCallbacks.hpp"
#include "engine/log.hpp"

#ifndef LUMIRROW_JNI_BRIDGE_MANGLED
#error "LUMIRROW_JNI_BRIDGE_MANGLED is derived from the bridge class setting (bridge/CMakeLists.txt)"
#endif

namespace {

constexpr const char* kTag = "jni";

// Clears a pending Java exception (a missing class or method, or one thrown by the platform
// side): left pending it would break every later JNI call of this thread.
bool clearException(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    ENG_LOGD(kTag, "%s", what);
    return true;
}

// The argument and return kinds of a JNI method signature "(...)R": only the shapes the bridge
// uses are accepted: no argument or one String, returning void or an object.
struct Shape {
    bool valid = false;
    bool stringArgument = false;
    bool returnsObject = false;
};

// Splits the signature at the first ')'. "(Ljava/lang/String;)V" gives the parameter text
// "Ljava/lang/String;" and the return "V", so stringArgument is true and returnsObject false.
// "()I" comes back with valid still false, as call() has no branch for a primitive return.
Shape shapeOf(const std::string& signature) {
    Shape s;
    size_t close = signature.find(')');
    if (signature.empty() || signature[0] != '(' || close == std::string::npos) return s;
    std::string params = signature.substr(1, close - 1);
    std::string ret = signature.substr(close + 1);
    if (params != "" && params != "Ljava/lang/String;") return s;
    s.stringArgument = !params.empty();
    if (ret == "V") {
        s.returnsObject = false;
    } else if (ret.size() > 2 && ret.front() == 'L' && ret.back() == ';') {
        s.returnsObject = true;
    } else {
        return s;
    }
    s.valid = true;
    return s;
}

// Owns the local class reference and deletes it when destroyed. That reference and env_ belong to
// the thread that did the lookup, so an instance must be called and destroyed there, and not be
// kept beyond the native call that created it.
class JniStaticMethod : public PlatformMethod {
public:
    JniStaticMethod(JNIEnv* env, jclass cls, jmethodID id, Shape shape, std::string name)
        : env_(env), cls_(cls), id_(id), shape_(shape), name_(std::move(name)) {}
    ~JniStaticMethod() override { env_->DeleteLocalRef(cls_); }

    void call(const std::optional<std::string>& arg) override {
        jvalue args[1] = {};
        jstring text = nullptr;
        if (shape_.stringArgument) {
            // An absent argument reaches Java as an empty string, not as null.
            text = env_->NewStringUTF(arg.value_or("").c_str());
            if (!text) {
                clearException(env_, "cannot create the text argument");
                return;
            }
            args[0].l = text;
        }
        // The return kind read from the signature picks the JNI call, since the void and object
        // variants are not interchangeable. The returned object is not used; dropping its local
        // reference at once keeps repeated calls from filling the thread's local reference table.
        if (shape_.returnsObject) {
            jobject result = env_->CallStaticObjectMethodA(cls_, id_, args);
            if (result) env_->DeleteLocalRef(result);
        } else {
            env_->CallStaticVoidMethodA(cls_, id_, args);
        }
        // A Java exception ends here as a log line. callPlatformStatic still returns true
        // afterwards, because its result tells whether the method was found, not whether it
        // succeeded.
        if (env_->ExceptionCheck()) {
            ENG_LOGW(kTag, "the platform method %s threw an exception", name_.c_str());
            env_->ExceptionClear();
        }
        if (text) env_->DeleteLocalRef(text);
    }

private:
    JNIEnv* env_;
    jclass cls_;
    jmethodID id_;
    Shape shape_;
    std::string name_;
};

void JNICALL scaleMyViewNative(JNIEnv* env, jobject, jstring text) {
    // A null text counts as an empty one, which parses to 0 and so stores a height of 1.
    if (!text) {
        nativeScaleMyView("");
        return;
    }
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) {
        clearException(env, "ScaleMyView: cannot read the text");
        return;
    }
    // The copy must come before the release, after which chars is no longer valid.
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    nativeScaleMyView(copy);
}

void JNICALL saveShareCallbackNative(JNIEnv*, jobject) { nativeSaveShareCallback(); }

}  // namespace

JniPlatformSide::JniPlatformSide()
    : names_{platformClassName(PlatformClass::MainActivity), platformClassName(PlatformClass::JniBridge),
             platformClassName(PlatformClass::Analytics)} {}

std::unique_ptr<PlatformMethod> JniPlatformSide::findStaticMethod(PlatformClass cls, const std::string& name,
                                                                  const std::string& signature) {
    Shape shape = shapeOf(signature);
    if (!shape.valid) {
        ENG_LOGW(kTag, "unsupported method signature %s for %s", signature.c_str(), name.c_str());
        return nullptr;
    }
    JNIEnv* env = JniHelper::getEnv();
    if (!env) return nullptr;
    const std::string& className = cls == PlatformClass::MainActivity ? names_.activity
                                   : cls == PlatformClass::JniBridge  ? names_.bridge
                                                                      : names_.analytics;
    jclass klass = env->FindClass(className.c_str());
    if (!klass) {
        clearException(env, ("class not found: " + className).c_str());
        return nullptr;
    }
    jmethodID id = env->GetStaticMethodID(klass, name.c_str(), signature.c_str());
    if (!id) {
        clearException(env, ("static method not found: " + className + "." + name + signature).c_str());
        // No JniStaticMethod owns klass yet on this path, so the reference has to be freed by
        // hand.
        env->DeleteLocalRef(klass);
        return nullptr;
    }
    return std::make_unique<JniStaticMethod>(env, klass, id, shape, name);
}

bool registerNativeCallbacks(JNIEnv* env, const char* className) {
    jclass klass = env->FindClass(className);
    if (!klass) {
        env->ExceptionClear();
        ENG_LOGW(kTag, "cannot bind the native callbacks: class %s not found", className);
        return false;
    }
    const JNINativeMethod methods[] = {
        {const_cast<char*>("ScaleMyView"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&scaleMyViewNative)},
        {const_cast<char*>("saveShareCallback"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&saveShareCallbackNative)},
    };
    // The 2 is the length of the table above and must change with it.
    bool ok = env->RegisterNatives(klass, methods, 2) == JNI_OK;
    if (!ok) {
        env->ExceptionClear();
        ENG_LOGW(kTag, "cannot bind the native callbacks of %s", className);
    }
    env->DeleteLocalRef(klass);
    return ok;
}

// The native callbacks under their names by the JNI naming rule for the bridge class of the build
// (Java_<mangled class>_<method>), for a platform side that does not register them itself.
#define LUMIRROW_JNI_PASTE(cls, method) Java_##cls##_##method
// The extra level lets LUMIRROW_JNI_BRIDGE_MANGLED expand before ## joins the pieces. Pasting
// directly would put the macro's own name into the exported symbol.
#define LUMIRROW_JNI_NAME(cls, method) LUMIRROW_JNI_PASTE(cls, method)

extern "C" {

JNIEXPORT void JNICALL LUMIRROW_JNI_NAME(LUMIRROW_JNI_BRIDGE_MANGLED, ScaleMyView)(JNIEnv* env, jobject self,
                                                                                   jstring text) {
    scaleMyViewNative(env, self, text);
}

JNIEXPORT void JNICALL LUMIRROW_JNI_NAME(LUMIRROW_JNI_BRIDGE_MANGLED, saveShareCallback)(JNIEnv* env,
                                                                                         jobject self) {
    saveShareCallbackNative(env, self);
}

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JniHelper::setJavaVM(vm);
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    // A failed binding does not stop the load: it leaves no pending exception, and the exported
    // functions above can still be found by name.
    registerNativeCallbacks(static_cast<JNIEnv*>(env), platformClassName(PlatformClass::JniBridge));
    installPlatformSide(std::make_unique<JniPlatformSide>());
    return JNI_VERSION_1_6;
}

}  // extern "C"
