#include "shell/AppDelegate.hpp"

#include "bridge/GoogleAnalytics.hpp"
#include "bridge/PlatformSide.hpp"
#include "bridge/demoClass.hpp"
#include "engine/engine.hpp"
#include "shell/DisplayClass.hpp"
#include "shell/Globals.hpp"
#include "shell/Languages.hpp"
#include "shell/SplashScreen.hpp"

namespace {

class AppDelegate : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        // 1. The analytics tracker.
        GoogleAnalytics::setTrackerWithTrackingId(analyticsPropertyId());

        // 2. Display classes from the window's pixel size, before any design size is set.
        auto& director = eng::director();
        const eng::Size frame = director.getFrameSize();
        applyDisplayClass(classifyDisplay(frame.width, frame.height));

        // 3. The 1024 x 768 design grid, stretched over the whole window.
        My_ScreenSize = eng::Size(1024, 768);
        director.setDesignResolutionSize(My_ScreenSize);

        // 4. The language: the stored choice, else the device's.
        settleLanguageID();

        // 5. Reported to the platform side.
        demoClass::My_LanguageCodeIs(LanguageID);

        // 6. Music silent until the sound switches say otherwise.
        eng::audio().setBackgroundMusicVolume(0.0f);

        // 7. No frame statistics; 60 frames a second.
        director.setDisplayStats(false);
        director.setAnimationInterval(1.0 / 60.0);

        // 8. The splash scene.
        director.runWithScene(SplashScreen::createScene());
        return true;
    }

    void applicationDidEnterBackground() override {
        eng::director().pause();
        eng::audio().pauseBackgroundMusic();
        eng::audio().pauseAllEffects();
    }

    void applicationWillEnterForeground() override {
        eng::director().resume();
        eng::audio().setBackgroundMusicVolume(isBackground_SoundOn == 1 ? 1.0f : 0.0f);
        eng::audio().resumeBackgroundMusic();
        eng::audio().resumeAllEffects();
        eng::audio().setEffectsVolume(isEffect_SoundOn == 1 ? 1.0f : 0.0f);
    }
};

}  // namespace

std::unique_ptr<eng::Application> createLumirrowApplication() { return std::make_unique<AppDelegate>(); }

