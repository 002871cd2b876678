// The game's side of the platform life cycle: the engine calls the launch handler once, when the
// drawing surface exists for the first time, and the other two when the app goes to the background
// and comes back.
#pragma once

namespace eng {

class Application {
public:
    virtual ~Application() = default;
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace eng
