/*
 * Keeps two maps of scene factories, one by screen id and one by game number, and runs the
 * matching factory each time a scene is asked for. No scene is stored here, and registering an id
 * again replaces its factory.
 */
#include "shell/ScreenDirectory.hpp"

#include <map>
#include <string>

#include "engine/log.hpp"

namespace {

std::map<ScreenId, SceneFactory>& screens() {
    // Built on first use, so registration works even from another source file's static
    // initialiser.
    static std::map<ScreenId, SceneFactory> m;
    return m;
}

std::map<int, SceneFactory>& games() {
    static std::map<int, SceneFactory> m;
    return m;
}

}  // namespace

void registerScreen(ScreenId id, SceneFactory factory) { screens()[id] = std::move(factory); }
void registerGameScreen(int level, SceneFactory factory) { games()[level] = std::move(factory); }

bool hasScreen(ScreenId id) {
    auto it = screens().find(id);
    // An empty factory counts as unregistered, as in makeScreen, since calling an empty
    // std::function throws.
    return it != screens().end() && it->second;
}

std::shared_ptr<eng::Scene> makeScreen(ScreenId id) {
    auto it = screens().find(id);
    if (it == screens().end() || !it->second) {
        eng::logOnce(eng::LogLevel::Warn, "screen:" + std::to_string(int(id)), "screens",
                     "no screen registered for id " + std::to_string(int(id)));
        return nullptr;
    }
    return it->second();
}

std::shared_ptr<eng::Scene> makeGameScreen(int level) {
    auto it = games().find(level);
    if (it == games().end() || !it->second) {
        eng::logOnce(eng::LogLevel::Warn, "game:" + std::to_string(level), "screens",
                     "no game registered for number " + std::to_string(level));
        return nullptr;
    }
    return it->second();
}

bool hasGameScreen(int level) {
    auto it = games().find(level);
    return it != games().end() && it->second;
}
