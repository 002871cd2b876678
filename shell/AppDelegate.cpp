#include "shell/AppDelegate.hpp"

#include "engine/engine.hpp"
#include "engine/node.hpp"

namespace {

// Placeholder until the launch sequence lands: shows an empty scene.
class AppDelegate : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        eng::director().runWithScene(eng::Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override { eng::director().pause(); }
    void applicationWillEnterForeground() override { eng::director().resume(); }
};

}  // namespace

std::unique_ptr<eng::Application> createLumirrowApplication() { return std::make_unique<AppDelegate>(); }

void resetGlobalsForNewProcess() {}
