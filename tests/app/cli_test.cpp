// The command line of the program and its defaults from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/lumirrow_app.hpp"
#include "app/pack_search.hpp"

namespace {

// Result of one parse, with the two output streams captured as text so that tests can search them.
struct Parsed {
    // -1 means that the program should go on and run; other values are exit codes to end with at
    // once.
    int code;
    lumirrow::AppOptions options;
    std::string out, err;
};

Parsed parse(std::vector<const char*> args) {
    // Stands in for argv[0], the program name, so that test cases list only the real arguments.
    args.insert(args.begin(), "lumirrow");
    Parsed p;
    std::ostringstream out, err;
    p.code = lumirrow::parseCommandLine(int(args.size()), args.data(), p.options, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

// Sets environment variables for one scope and puts the old values back.
class ScopedEnv {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // Copied into a string because the pointer from getenv may become invalid once the
        // variable is changed. nullopt records that it was not set, which differs from set but
        // empty.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        // Undone newest first, so a variable set several times ends at its oldest value. After
        // XDG_DATA_HOME is set to /x/data and then to relative/path, the undo passes through
        // /x/data and finishes with the value from before the scope.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Gives the options in a single command line, so it also shows that they can be combined and that
// none swallows its neighbour's value.
TEST(CommandLine, ReadsEveryOption) {
    auto p = parse({"--window", "800x600", "--fullscreen", "--lang", "DE", "--data-dir", "/tmp/d", "--resources",
                    "/tmp/r", "--log-level", "debug", "--headless", "--seconds", "2.5", "--screenshot", "s.png",
                    "--record", "r.txt", "--replay", "p.txt", "--events-out", "e.jsonl", "--seed", "77"});
    ASSERT_EQ(p.code, -1) << p.err;
    const auto& o = p.options;
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_TRUE(o.fullscreen);
    // Given as "DE": the code is stored in lower case.
    EXPECT_EQ(o.language, "de");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.resources, "/tmp/r");
    EXPECT_EQ(o.logLevel, "debug");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.record, "r.txt");
    EXPECT_EQ(o.replay, "p.txt");
    EXPECT_EQ(o.eventsOut, "e.jsonl");
    EXPECT_EQ(o.seed, 77u);

    // With no arguments the window has the size of the design grid, and the optional values stay
    // empty instead of taking a number.
    auto d = parse({});
    ASSERT_EQ(d.code, -1);
    EXPECT_EQ(d.options.width, 1024);
    EXPECT_EQ(d.options.height, 768);
    EXPECT_FALSE(d.options.headless);
    EXPECT_FALSE(d.options.seconds);
    EXPECT_FALSE(d.options.seed);
}

TEST(CommandLine, BadValuesAreClearErrors) {
    // The field says holds the text the message must contain. It is usually the flag at fault, but
    // a lone --headless must point to --seconds, which would give the run an end, and an unknown
    // scene is named by its value.
    struct Case {
        std::vector<const char*> args;
        const char* says;
    } cases[] = {
        {{"--window", "800"}, "--window"},
        {{"--window", "0x600"}, "--window"},
        {{"--window", "800x-1"}, "--window"},
        {{"--window", "99999x600"}, "--window"},
        {{"--window", "80ax600"}, "--window"},
        {{"--lang", "deu"}, "--lang"},
        {{"--lang", "d1"}, "--lang"},
        {{"--log-level", "loud"}, "--log-level"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--seconds", "soon"}, "--seconds"},
        {{"--seed", "minus"}, "--seed"},
        {{"--headless"}, "--seconds"},
        {{"--dev-scene", "nothing"}, "nothing"},
        {{"--no-such-flag"}, "--no-such-flag"},
    };
    // Each bad value must yield the usage exit code, a message naming the problem and a pointer to
    // --help.
    for (auto& c : cases) {
        auto p = parse(c.args);
        EXPECT_EQ(p.code, lumirrow::kExitUsage) << c.args[0];
        EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
        EXPECT_NE(p.err.find("--help"), std::string::npos) << p.err;
    }
    // A replay gives a headless run its end.
    EXPECT_EQ(parse({"--headless", "--replay", "game.txt"}).code, -1);
}

TEST(CommandLine, HelpListsTheOptions) {
    auto p = parse({"--help"});
    EXPECT_EQ(p.code, lumirrow::kExitOk);
    for (const char* flag : {"--window", "--fullscreen", "--lang", "--data-dir", "--resources", "--log-level",
                             "--headless", "--seconds", "--screenshot", "--record", "--replay", "--events-out",
                             "--seed", "--mute", "--version"})
        EXPECT_NE(p.out.find(flag), std::string::npos) << flag;
    // The option is still parsed, as the bad value case for it above shows; it is only left out of
    // the help text.
    EXPECT_EQ(p.out.find("--dev-scene"), std::string::npos) << "a hidden option";
    // Where the pack is looked for, and what each exit code means.
    EXPECT_NE(p.out.find(lumirrow::packSearchHelp(lumirrow::executableDir())), std::string::npos) << p.out;
    // Ties the help text to the exit code's number, so renumbering the codes means changing this
    // line too.
    EXPECT_NE(p.out.find("4 no resource pack"), std::string::npos) << p.out;
}

TEST(CommandLine, VersionAndMute) {
    auto v = parse({"--version"});
    EXPECT_EQ(v.code, lumirrow::kExitOk);
    // Compares the whole output, newline included. The literals are joined by the compiler, so
    // LUMIRROW_VERSION has to be a string literal.
    EXPECT_EQ(v.out, "lumirrow " LUMIRROW_VERSION "\n");
    EXPECT_FALSE(parse({}).options.mute);
    auto m = parse({"--mute"});
    ASSERT_EQ(m.code, -1) << m.err;
    EXPECT_TRUE(m.options.mute);
}

// LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty value counts as unset. Null in
// a case unsets the variable. Letter case does not matter: "PT_BR" gives "px" just as
// "pt_BR.UTF-8" does. Whatever yields no listed language falls back to "en".
TEST(Environment, DeviceLanguageComesFromTheLocale) {
    struct Case {
        const char *all, *messages, *lang, *want;
    } cases[] = {
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, "fr_CA.UTF-8", "de_DE.UTF-8", "fr"},
        {"PT_BR", "fr_CA.UTF-8", "de_DE.UTF-8", "px"},
        {"", "", "ar", "ar"},
        // Languages whose country form is a language of its own in the list.
        {nullptr, nullptr, "pt_BR.UTF-8", "px"},
        {nullptr, nullptr, "pt_PT.UTF-8", "pt"},
        {nullptr, nullptr, "pt", "pt"},
        {nullptr, nullptr, "en_GB.UTF-8", "em"},
        {nullptr, nullptr, "en_IE.UTF-8@euro", "em"},
        {nullptr, nullptr, "en_AU", "em"},
        {nullptr, nullptr, "en_NZ.UTF-8", "em"},
        {nullptr, nullptr, "en_US.UTF-8", "en"},
        {nullptr, nullptr, "en_CA.UTF-8", "en"},
        {nullptr, nullptr, "nb_NO.UTF-8", "no"},
        {nullptr, nullptr, "nn_NO", "no"},
        {nullptr, nullptr, "no_NO", "no"},
        {nullptr, nullptr, "uk_UA.UTF-8", "uk"},
        {nullptr, nullptr, "em_GB", "en"},  // the list's own codes are no locale languages
        {nullptr, nullptr, "px", "en"},
        {nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, "zh_Hant_TW", "zh"},
        {nullptr, nullptr, "ast_ES", "en"},  // three letters: no two-letter code
        {nullptr, nullptr, "1x", "en"},
    };
    for (auto& c : cases) {
        // Made anew for each case, so its destructor restores the environment before the next case
        // starts.
        ScopedEnv env;
        env.set("LC_ALL", c.all);
        env.set("LC_MESSAGES", c.messages);
        env.set("LANG", c.lang);
        EXPECT_EQ(lumirrow::languageFromEnvironment(), c.want) << (c.lang ? c.lang : "(none)");
    }
}

TEST(Environment, DataFolderFollowsXdg) {
    ScopedEnv env;
    // Both variables are set, so the first check proves that XDG_DATA_HOME takes precedence over
    // HOME.
    env.set("XDG_DATA_HOME", "/x/data");
    env.set("HOME", "/home/kid");
    EXPECT_EQ(lumirrow::defaultDataDir(), "/x/data/lumirrow");
    env.set("XDG_DATA_HOME", "relative/path");  // not absolute: ignored, as the XDG rules say
    EXPECT_EQ(lumirrow::defaultDataDir(), "/home/kid/.local/share/lumirrow");
    // An unset variable must lead to the same folder under HOME as the relative path did.
    env.set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(lumirrow::defaultDataDir(), "/home/kid/.local/share/lumirrow");
}

}  // namespace
