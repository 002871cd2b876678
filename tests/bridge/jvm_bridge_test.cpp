// The JNI face of the platform bridge against a real Java VM (openjdk's libjvm) in this process,
// with small Java stand-ins for the activity, bridge and analytics classes.
#include <jni.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/GoogleAnalytics.hpp"
#include "bridge/JniHelper.hpp"
#include "bridge/JniPlatformSide.hpp"
#include "bridge/NativeCallbacks.hpp"
#include "bridge/PlatformSide.hpp"
#include "bridge/demoClass.hpp"
#include "tests/support/log_capture.hpp"

// The game library is linked into this program; this hook lets System.loadLibrary("lumirrow")
// accept it as a built-in library, so the VM resolves natives by name in the program itself.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad_lumirrow(JavaVM*, void*) { return JNI_VERSION_1_8; }

namespace {

// One VM per process (JNI allows no second one); small heap and stacks, no signal handlers of
// its own beyond what it needs, no shared-memory statistics file.
JavaVM* testVm() {
    static JavaVM* vm = [] {
        std::string classPath = std::string("-Djava.class.path=") + LUMIRROW_BRIDGE_STANDINS_JAR;
        std::vector<std::string> options = {classPath,         "-Xmx64m",           "-Xss1m",
                                            "-Xrs",            "-XX:+UseSerialGC",  "-XX:-UsePerfData",
                                            "-XX:TieredStopAtLevel=1", "-XX:+DisableAttachMechanism"};
        std::vector<JavaVMOption> jvmOptions;
        for (auto& o : options) jvmOptions.push_back({const_cast<char*>(o.c_str()), nullptr});
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_10;
        args.nOptions = jint(jvmOptions.size());
        args.options = jvmOptions.data();
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) return (JavaVM*)nullptr;
        JniHelper::setJavaVM(created);
        return created;
    }();
    return vm;
}

JNIEnv* env() { return JniHelper::getEnv(); }

// Calls a static Java method of a stand-in with an optional text; returns its text result, if any.
std::optional<std::string> callJava(const char* cls, const char* method, const char* signature,
                                    std::optional<std::string> arg = std::nullopt) {
    JNIEnv* e = env();
    jclass k = e->FindClass(cls);
    if (!k) {
        e->ExceptionClear();
        ADD_FAILURE() << "no class " << cls;
        return std::nullopt;
    }
    jmethodID id = e->GetStaticMethodID(k, method, signature);
    if (!id) {
        e->ExceptionClear();
        ADD_FAILURE() << "no method " << method << signature;
        return std::nullopt;
    }
    jvalue args[1];
    jstring text = arg ? e->NewStringUTF(arg->c_str()) : nullptr;
    args[0].l = text;
    std::optional<std::string> out;
    std::string sig = signature;
    if (sig.ends_with(")Ljava/lang/String;")) {
        auto s = static_cast<jstring>(e->CallStaticObjectMethodA(k, id, args));
        if (s) {
            const char* chars = e->GetStringUTFChars(s, nullptr);
            out = chars;
            e->ReleaseStringUTFChars(s, chars);
            e->DeleteLocalRef(s);
        }
    } else {
        e->CallStaticVoidMethodA(k, id, args);
    }
    if (e->ExceptionCheck()) {
        e->ExceptionDescribe();
        e->ExceptionClear();
        ADD_FAILURE() << "Java exception in " << method;
    }
    if (text) e->DeleteLocalRef(text);
    e->DeleteLocalRef(k);
    return out;
}

// The calls the stand-ins recorded since the last take, one per element.
std::vector<std::string> takeCalls() {
    std::string all = callJava("org/lumirrow/test/Calls", "take", "()Ljava/lang/String;").value_or("");
    std::vector<std::string> out;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

class JvmBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testVm(), nullptr) << "the Java VM did not start";
        static bool loaded = false;
        if (!loaded) {
            callJava("org/lumirrow/test/Host", "loadGameLibrary", "()V");
            loaded = true;
        }
        previous_ = installPlatformSide(std::make_unique<JniPlatformSide>());
        takeCalls();
        ScalePixels = 100.0f;
        IsScaleWithAnimation = false;
        isShareDoen = false;
    }
    void TearDown() override { installPlatformSide(std::move(previous_)); }

    std::unique_ptr<PlatformSide> previous_;
};

struct OutgoingCase {
    const char* name;
    std::function<void()> call;
    std::string seen;  // what the Java side recorded
};

TEST_F(JvmBridge, EveryOutgoingCallReachesItsJavaMethodWithItsArgument) {
    const std::vector<OutgoingCase> cases = {
        {"show more", [] { demoClass::TESKPromotion_ShowMoreButton(); }, "showMore"},
        {"hide more", [] { demoClass::TESKPromotion_HideMoreButton(); }, "hideMore"},
        {"popup on", [] { demoClass::TESKPromotion_ShowHomeScreenPopup(true); }, "mainScreenTrue"},
        {"popup off", [] { demoClass::TESKPromotion_ShowHomeScreenPopup(false); }, "mainScreenFalse"},
        {"language 13", [] { demoClass::My_LanguageCodeIs(13); }, "call_multilang:13"},
        {"language 2", [] { demoClass::My_LanguageCodeIs(2); }, "call_multilang:2"},
        {"language 0", [] { demoClass::My_LanguageCodeIs(0); }, "call_multilang:0"},
        {"back key", [] { demoClass::getInstance(); }, "getInstance"},
        {"share", [] { demoClass::Open_Share_Sheet(); }, "SaveImageAndroidJNI:Image_Save.png"},
        {"tracker", [] { GoogleAnalytics::setTrackerWithTrackingId("UA-1234-5"); }, "setTrackerWithTrackingId:UA-1234-5"},
        {"screen", [] { GoogleAnalytics::sendScreen("Lumirrow_phase1"); }, "sendScreen:Lumirrow_phase1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        EXPECT_EQ(takeCalls(), std::vector<std::string>{c.seen});
        EXPECT_FALSE(env()->ExceptionCheck());
    }
}

TEST_F(JvmBridge, SendScreenLogsCalledBeforeTheCallAndNoFailure) {
    LogCapture log;
    GoogleAnalytics::sendScreen("Lumirrow_Setting_Screen");
    GoogleAnalytics::setTrackerWithTrackingId(analyticsPropertyId());
    EXPECT_EQ(log.texts("GoogleAnalyticsJni"), std::vector<std::string>{"called"});
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"sendScreen:Lumirrow_Setting_Screen",
                                                     std::string("setTrackerWithTrackingId:") + analyticsPropertyId()}));
}

TEST_F(JvmBridge, CallsFromAThreadTheVmDoesNotKnowAttachIt) {
    std::thread worker([] {
        JNIEnv* before = nullptr;
        EXPECT_EQ(testVm()->GetEnv(reinterpret_cast<void**>(&before), JNI_VERSION_1_6), JNI_EDETACHED);
        demoClass::My_LanguageCodeIs(41);
    });
    worker.join();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"call_multilang:41"});
}

// Classes that lack methods: the calls are skipped, analytics says so in its log, and no Java
// exception is left pending for the next call.
TEST_F(JvmBridge, MissingMethodsAreSkippedWithTheirLogLines) {
    installPlatformSide(std::make_unique<JniPlatformSide>(JniPlatformSide::ClassNames{
        "org/lumirrow/test/ThinActivity", "org/lumirrow/test/NoSuchBridge", "org/lumirrow/test/ThinAnalytics"}));
    LogCapture log;

    demoClass::TESKPromotion_ShowMoreButton();           // present
    demoClass::TESKPromotion_ShowHomeScreenPopup(true);  // missing
    demoClass::My_LanguageCodeIs(13);                    // present with another signature
    demoClass::getInstance();                            // missing
    demoClass::Open_Share_Sheet();                       // class missing
    GoogleAnalytics::setTrackerWithTrackingId("UA-1");   // missing
    GoogleAnalytics::sendScreen("Lumirrow_Phase_3");     // present
    EXPECT_FALSE(env()->ExceptionCheck());

    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"showMore", "sendScreen:Lumirrow_Phase_3"}));
    EXPECT_EQ(log.texts("GoogleAnalyticsJni"),
              (std::vector<std::string>{"Failed to find static method of setTrackerWithTrackingId", "called"}));
    for (auto& line : log.lines())
        if (line.tag == "GoogleAnalyticsJni") {
            EXPECT_EQ(line.level, eng::LogLevel::Debug);
        }

    installPlatformSide(std::make_unique<JniPlatformSide>(JniPlatformSide::ClassNames{
        "org/lumirrow/test/ThinActivity", "org/lumirrow/test/NoSuchBridge", "org/lumirrow/test/NoSuchAnalytics"}));
    log.clear();
    GoogleAnalytics::sendScreen("Lumirrow_Phase_4");
    EXPECT_EQ(log.texts("GoogleAnalyticsJni"), std::vector<std::string>{"Failed to find static method of sendScreen"});
    EXPECT_TRUE(takeCalls().empty());
}

// A platform method that throws must not leave its exception pending: the next call still works.
TEST_F(JvmBridge, AnExceptionThrownByThePlatformSideIsCleared) {
    installPlatformSide(std::make_unique<JniPlatformSide>(JniPlatformSide::ClassNames{
        "org/lumirrow/test/ThinActivity", "org/lumirrow/app/AppJniBridge", "org/lumirrow/app/AppAnalytics"}));
    LogCapture log;
    demoClass::TESKPromotion_HideMoreButton();
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_TRUE(log.has("jni", "the platform method hideMore threw an exception"));
    demoClass::TESKPromotion_ShowMoreButton();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"hideMore", "showMore"}));
}

// The natives of the bridge class are found by their exported names; the same callbacks bound to a
// class of another name with RegisterNatives behave alike; JNI_OnLoad binds and installs the JNI face.
TEST_F(JvmBridge, NativeCallbacksByNameByRegistrationAndAtLoad) {
    callJava("org/lumirrow/test/Host", "scaleByBridge", "(Ljava/lang/String;)V", "89");
    EXPECT_EQ(ScalePixels.load(), 90.0f);
    EXPECT_TRUE(IsScaleWithAnimation.load());
    callJava("org/lumirrow/test/Host", "shareDoneByBridge", "()V");
    EXPECT_TRUE(isShareDoen.load());

    LogCapture log;
    EXPECT_FALSE(registerNativeCallbacks(env(), "org/lumirrow/test/NoSuchBridge"));
    EXPECT_FALSE(env()->ExceptionCheck());
    ASSERT_TRUE(registerNativeCallbacks(env(), "org/lumirrow/test/RenamedBridge"));
    IsScaleWithAnimation = false;
    isShareDoen = false;
    callJava("org/lumirrow/test/Host", "scaleByRenamed", "(Ljava/lang/String;)V", "-91");
    EXPECT_EQ(ScalePixels.load(), -90.0f);
    EXPECT_TRUE(IsScaleWithAnimation.load());
    EXPECT_TRUE(log.has("bridge", "-91 View Scale"));
    callJava("org/lumirrow/test/Host", "shareDoneByRenamed", "()V");
    EXPECT_TRUE(isShareDoen.load());
    EXPECT_TRUE(log.has("bridge", "Sharing Done"));

    installPlatformSide(nullptr);  // the desktop face
    EXPECT_EQ(JNI_OnLoad(testVm(), nullptr), JNI_VERSION_1_6);
    EXPECT_NE(dynamic_cast<JniPlatformSide*>(&platformSide()), nullptr);
    callJava("org/lumirrow/test/Host", "scaleByBridge", "(Ljava/lang/String;)V", "  +7x");
    EXPECT_EQ(ScalePixels.load(), 8.0f);
    demoClass::TESKPromotion_ShowMoreButton();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"showMore"});
}

// The platform's UI thread (a Java thread) sends requests while this thread polls once per frame,
// as the screens do. Every height the poller takes is one that was sent, heights never go back,
// and the last one sent is what remains once the share callback (sent last) has been seen.
TEST_F(JvmBridge, CallbacksFromAJavaThreadArePublishedToThePollingThread) {
    constexpr int kRequests = 2000;
    JNIEnv* e = env();
    jclass host = e->FindClass("org/lumirrow/test/Host");
    ASSERT_NE(host, nullptr);
    jmethodID start = e->GetStaticMethodID(host, "startCallbackThread", "(I)Ljava/lang/Thread;");
    ASSERT_NE(start, nullptr);
    jobject thread = e->CallStaticObjectMethod(host, start, jint(kRequests));
    ASSERT_NE(thread, nullptr);

    std::vector<float> taken;
    bool shareSeen = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!shareSeen && std::chrono::steady_clock::now() < giveUp) {
        if (auto h = takeViewScaleRequest()) taken.push_back(*h);
        shareSeen = takeShareDone();
    }
    ASSERT_TRUE(shareSeen);
    if (auto h = takeViewScaleRequest()) taken.push_back(*h);

    jclass threadClass = e->FindClass("java/lang/Thread");
    e->CallVoidMethod(thread, e->GetMethodID(threadClass, "join", "()V"));
    EXPECT_FALSE(e->ExceptionCheck());

    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back(), float(kRequests + 1));
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_GE(taken[i], 2.0f);
        EXPECT_LE(taken[i], float(kRequests + 1));
        if (i > 0) {
            EXPECT_GE(taken[i], taken[i - 1]);
        }
    }
    EXPECT_FALSE(IsScaleWithAnimation.load());
    e->DeleteLocalRef(thread);
    e->DeleteLocalRef(threadClass);
    e->DeleteLocalRef(host);
}

}  // namespace
