/*
 * Answers the game's platform calls on the desktop and in the browser build. findStaticMethod
 * picks a handler from a table by class, name and signature, and the caller runs it later through
 * call. Most handlers only write a log line. The picture handler goes through savePicture, which
 * copies a file out of the engine's data folder, or hands it to the page in the browser, and then
 * tells the game that sharing is over.
 */
#include "bridge/DesktopPlatformSide.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <system_error>

#include "bridge/NativeCallbacks.hpp"
#include "bridge/demoClass.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

#if defined(__EMSCRIPTEN__)
// The page's side of the browser face (web/library_lumirrow.js).
extern "C" int lumirrow_web_download(const char* path, const char* name);
extern "C" void lumirrow_web_language(int number);
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "platform";
constexpr const char* kStringArgument = "(Ljava/lang/String;)V";

using Handler = std::function<void(const std::optional<std::string>&)>;

// Owns its handler, so it stays usable after the table it was copied from is gone. The picture
// handler also holds a pointer to its DesktopPlatformSide, which must therefore outlive the
// method.
class DesktopMethod : public PlatformMethod {
public:
    explicit DesktopMethod(Handler h) : handler_(std::move(h)) {}
    void call(const std::optional<std::string>& arg) override { handler_(arg); }

private:
    Handler handler_;
};

// The handler keeps the pointer and not a copy of the text, so pass string literals or text that
// lives as long. The call's argument is ignored.
Handler logOnly(const char* text) {
    return [text](const std::optional<std::string>&) { ENG_LOGD(kTag, "%s", text); };
}

// With an error code, a path that cannot be examined counts as no directory instead of throwing.
bool isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// Empty while no engine exists; savePicture refuses to work in that case.
std::string dataFolder() { return eng::Engine::exists() ? eng::Engine::get().writablePath() : std::string(); }

// A file name that stays inside its folder: no separators, not "." or "..".
bool isPlainFileName(const std::string& name) {
    // A NUL is refused too: C file calls stop reading at it, so the file opened would not be the
    // name checked here.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// The number a language report carries ("13"); nothing for any other text.
[[maybe_unused]] std::optional<int> languageNumber(const std::optional<std::string>& arg) {
    // Three digits at most keep n at 999 or below, so it cannot overflow. "13" gives 1, then 1 *
    // 10 + 3 = 13; "-1" gives nothing.
    if (!arg || arg->empty() || arg->size() > 3) return std::nullopt;
    int n = 0;
    for (char c : *arg) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The user's pictures folder as the desktop's user-dirs file names it (XDG_PICTURES_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs, ~/.config by default): a quoted absolute path or one under
// "$HOME/". Empty when the file or the line is missing or malformed.
std::string userPicturesFolder() {
    const char* home = std::getenv("HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string config;
    // A relative XDG_CONFIG_HOME is ignored and the default under HOME is used.
    if (configHome && *configHome == '/') config = configHome;
    else if (home && *home) config = std::string(home) + "/.config";
    else return {};
    // If the file cannot be opened, the loop below never runs and the result stays empty.
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line, folder;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        size_t start = line.find_first_not_of(" \t");
        // The npos test must come first, because compare throws when its start lies past the end
        // of the line. Commented-out lines fail the comparison.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
        // A lone quote is both first and last character, hence the length test.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        // "$HOME" is 5 characters long, so with HOME=/home/user the value "$HOME/Pictures" becomes
        // /home/user/Pictures. "$HOMEX/a" is not expanded and then fails the leading slash test.
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
            if (!home || !*home) continue;
            value = home + value.substr(5);
        }
        if (value.empty() || value.front() != '/') continue;
        folder = value;  // the last such line wins, as the shell would have it
    }
    return folder;
}

}  // namespace

// Class, name and signature must all match, otherwise the result is null. The table is built anew
// on each call because one handler captures this object.
std::unique_ptr<PlatformMethod> DesktopPlatformSide::findStaticMethod(PlatformClass cls, const std::string& name,
                                                                      const std::string& signature) {
    struct Entry {
        PlatformClass cls;
        const char* name;
        std::string signature;
        Handler handler;
    };
    const std::string object = activityObjectSignature();
    const Entry entries[] = {
        {PlatformClass::MainActivity, "showMore", object, logOnly("promotion button: shown (nothing to show here)")},
        {PlatformClass::MainActivity, "hideMore", object, logOnly("promotion button: hidden")},
        {PlatformClass::MainActivity, "mainScreenTrue", object, logOnly("home-screen promotion popup: on")},
        {PlatformClass::MainActivity, "mainScreenFalse", object, logOnly("home-screen promotion popup: off")},
        {PlatformClass::MainActivity, "getInstance", object, logOnly("main screen back key: nothing to do here")},
        {PlatformClass::MainActivity, "call_multilang", kStringArgument,
         [](const std::optional<std::string>& arg) {
             ENG_LOGD(kTag, "app language: number %s", arg ? arg->c_str() : "(none)");
#if defined(__EMSCRIPTEN__)
             // The page fetches the language's recordings (the first screen does not wait for all).
             if (auto n = languageNumber(arg)) lumirrow_web_language(*n);
#endif
         }},
        {PlatformClass::Analytics, "setTrackerWithTrackingId", kStringArgument,
         [](const std::optional<std::string>& arg) {
             ENG_LOGD(kTag, "analytics tracker \"%s\" (kept local, nothing is sent)", arg ? arg->c_str() : "");
         }},
        {PlatformClass::Analytics, "sendScreen", kStringArgument,
         [](const std::optional<std::string>& arg) {
             ENG_LOGD(kTag, "analytics screen view \"%s\" (kept local, nothing is sent)", arg ? arg->c_str() : "");
         }},
        {PlatformClass::JniBridge, "SaveImageAndroidJNI", kStringArgument,
         [this](const std::optional<std::string>& arg) {
             // A missing argument becomes an empty name, which savePicture logs and refuses.
             savePicture(arg.value_or(""));
             // The share sheet is closed either way; the game resumes the paused screen.
             nativeSaveShareCallback();
         }},
    };
    for (const Entry& e : entries)
        if (e.cls == cls && name == e.name && signature == e.signature)
            return std::make_unique<DesktopMethod>(e.handler);
    return nullptr;
}

// A folder set in picturesFolder_ wins without a check that it exists, since savePicture creates
// it. The user's own folder counts only if it is already there; the data folder is the last
// resort.
std::string DesktopPlatformSide::picturesFolder() const {
    if (!picturesFolder_.empty()) return picturesFolder_;
    const std::string pictures = userPicturesFolder();
    if (isDirectory(pictures)) return pictures;
    return dataFolder();
}

// Returns the path of the saved copy, or the download's name in the browser, and an empty string
// on failure.
std::string DesktopPlatformSide::savePicture(const std::string& fileName) const {
    const std::string data = dataFolder();
    if (data.empty() || !isPlainFileName(fileName)) {
        ENG_LOGE(kTag, "share: cannot save \"%s\": not a picture of the data folder", fileName.c_str());
        return {};
    }
    const fs::path source = fs::path(data) / fileName;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        ENG_LOGE(kTag, "share: the picture %s does not exist", source.c_str());
        return {};
    }
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp takes 15 characters and fits the buffer. It is only exact to the second, so two
    // quick saves can ask for the same name.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
#if defined(__EMSCRIPTEN__)
    // The browser saves it: the page hands the picture over as a download.
    const std::string name = std::string("Lumirrow-") + stamp + ".png";
    if (!lumirrow_web_download(source.c_str(), name.c_str())) {
        ENG_LOGE(kTag, "share: the browser did not take the picture %s", source.c_str());
        return {};
    }
    ENG_LOGI(kTag, "share: picture handed to the browser as %s", name.c_str());
    return name;
#else
    const fs::path folder = picturesFolder();
    // The error is not checked here: if the folder cannot be made, the copy below fails and logs
    // the reason.
    fs::create_directories(folder, ec);
    // Never overwrite an earlier picture: add a counter when the name is taken.
    for (int n = 1; n < 1000; ++n) {
        // The first try has no counter; the next ones end in -2, -3 and so on up to -999.
        std::string name = std::string("Lumirrow-") + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
        fs::path target = folder / name;
        if (fs::exists(target, ec)) continue;
        // Without an overwrite option, copy_file fails on an existing target, which covers a file
        // that appears after the exists test.
        if (!fs::copy_file(source, target, fs::copy_options::none, ec)) {
            if (fs::exists(target, ec)) continue;  // taken meanwhile
            ENG_LOGE(kTag, "share: cannot save the picture to %s: %s", target.c_str(), ec.message().c_str());
            return {};
        }
        std::printf("Picture saved to %s\n", target.c_str());
        // Flushed so that the path shows at once even when the output goes to a pipe.
        std::fflush(stdout);
        ENG_LOGI(kTag, "share: picture saved to %s", target.c_str());
        return target.string();
    }
    ENG_LOGE(kTag, "share: no free file name in %s", folder.c_str());
    return {};
#endif
}
