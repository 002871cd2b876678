// Shared state: the start values of the globals, the language number and its settling, and the
// first-run initialisation of the store.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "shell/Globals.hpp"
#include "shell/Languages.hpp"
#include "shell/StoredKeys.hpp"
#include "tests/support/harness.hpp"

namespace {

using harness::Harness;

// Each global is first moved off its start value, because one that already held it would pass even
// if the reset forgot it.
TEST(Globals, ResetGivesEveryGlobalItsStartValue) {
    Selected_Level = 5;
    lblvalue = 1;
    Player1 = "Anna";
    Player2 = "Ben";
    LanguageID = 40;
    isEffect_SoundOn = 0;
    isBackground_SoundOn = 1;
    var_touch_case = 20;
    var_touch = 30;
    VocalPlay = false;
    MainPopup = Allowmul = isMultiLanguagePopupOpen = true;
    My_ScreenSize = eng::Size(1024, 768);
    isIphone = isIphone5 = true;
    I5_Width = I5_Height = 44;
    ScalePixels = 50.0f;
    IsScaleWithAnimation = true;
    isShareDoen = true;
    // One element of each array is set to 1, so the single sum checked after the reset stays above
    // zero if some of them keep their value while the others are cleared.
    yes_button_show[19] = tap_count[1] = RabdomWord_get[299] = rndmObj_check_tag6[199] = tapCheck6[1] = 1;
    RandomWord_type = EndTheloop = 3;
    auto node = std::make_shared<eng::Node>();
    // This shared pointer shares ownership of the node but points to null, which gives the weak
    // pointer a living owner without building a ParticleSetup. The node lives until the end of the
    // test, so the entry can read as expired only because the reset cleared it.
    Phase4_Particle[4] = std::shared_ptr<ParticleSetup>(node, static_cast<ParticleSetup*>(nullptr));

    resetGlobalsForNewProcess();

    EXPECT_EQ(Selected_Level, 1);
    EXPECT_EQ(lblvalue, 0);
    EXPECT_EQ(Player1, "");
    EXPECT_EQ(Player2, "");
    EXPECT_EQ(LanguageID, 13);
    // The two switches start differently: effects on, background music off.
    EXPECT_EQ(isEffect_SoundOn, 1);
    EXPECT_EQ(isBackground_SoundOn, 0);
    EXPECT_EQ(var_touch_case, 40);
    EXPECT_EQ(var_touch, 40);
    EXPECT_TRUE(VocalPlay);
    EXPECT_FALSE(MainPopup || Allowmul || isMultiLanguagePopupOpen);
    EXPECT_EQ(My_ScreenSize, eng::Size(0, 0));
    EXPECT_FALSE(isIphone || isIphone5);
    EXPECT_EQ(I5_Width + I5_Height, 0);
    EXPECT_EQ(ScalePixels.load(), 100.0f);
    EXPECT_FALSE(IsScaleWithAnimation.load() || isShareDoen.load());
    EXPECT_EQ(yes_button_show[19] + tap_count[1] + RabdomWord_get[299] + rndmObj_check_tag6[199] + tapCheck6[1], 0);
    EXPECT_EQ(RandomWord_type + EndTheloop, 0);
    EXPECT_TRUE(Phase4_Particle[4].expired());
}

TEST(Languages, TheListHas55CodesWithEnglishAt13) {
    EXPECT_EQ(kLanguageCodes.size(), 55u);
    EXPECT_EQ(kLanguageCodes[13], "en");
    EXPECT_EQ(kLanguageCodes[0], "ad");
    EXPECT_EQ(kLanguageCodes[25], "it");
    EXPECT_EQ(kLanguageCodes[54], "zh");
    // Strictly rising order also rules out duplicates. A language is stored as its position in
    // this list, so adding or moving a code would change what the numbers already stored mean.
    for (size_t i = 1; i < kLanguageCodes.size(); ++i) EXPECT_LT(kLanguageCodes[i - 1], kLanguageCodes[i]);
}

TEST(Languages, DeviceCodesMapToTheirNumbers) {
    // The three codes for Norwegian share number 35. A code that is not listed, such as "xx" or
    // the empty one, falls back to 13, English.
    const struct {
        const char* code;
        int number;
    } cases[] = {
        {"en", 13}, {"de", 10}, {"xx", 13}, {"em", 12}, {"px", 39}, {"fr", 19}, {"ad", 0},
        {"no", 35}, {"nb", 35}, {"nn", 35},
        {"zh", 54}, {"it", 25}, {"pt", 38}, {"", 13}, {"EN", 13}, {"en-US", 13}, {"e", 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("device \"") + c.code + "\"");
        EXPECT_EQ(languageNumberForDeviceCode(c.code), c.number);
    }
}

struct SettleCase {
    const char* device;
    bool storeChoice;  // "IsLocalAppLanguage"
    int storedNumber;  // "MyMultiLanguageID", written when not negative
    int expected;
};

// The launch settles LanguageID (a stored choice wins over the device) and reports it.
TEST(Languages, LaunchSettlesTheLanguageAndReportsIt) {
    // Number 0 is a real choice, the first code in the list, and must not be taken for a missing
    // value. The last valid number is 54, so 99 and -3 lie outside the list on either side.
    const SettleCase cases[] = {
        {"en", false, -1, 13},
        {"de", false, -1, 10},
        {"xx", false, -1, 13},
        {"em", false, -1, 12},
        {"fr", true, 25, 25},
        {"fr", true, 0, 0},
        {"fr", false, 25, 19},  // a number without the choice flag is ignored
        {"de", true, 99, 13},   // a damaged store: English
        {"de", true, -3, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.storeChoice ? " with stored choice " : " stored ") +
                     std::to_string(c.storedNumber));
        Harness h({.language = c.device});
        h.store().setBoolForKey(kKeyIsLocalAppLanguage, c.storeChoice);
        // Only -1 leaves the key unwritten. The -3 of the last case is written, so the launch
        // really meets a negative number in the store.
        if (c.storedNumber != -1) h.store().setIntegerForKey(kKeyMyMultiLanguageID, c.storedNumber);
        h.store().flush();
        // The first launch ran before the store was filled. Only this second start sees the
        // choice, which is why the values are flushed first.
        h.restart();
        EXPECT_EQ(LanguageID, c.expected);
        auto calls = h.platformCalls();
        std::vector<std::string> reported;
        for (const auto& e : calls)
            if (e.method == "call_multilang") reported.push_back(e.arg.value_or("(none)"));
        // Comparing the whole list also demands that the language is reported exactly once.
        EXPECT_EQ(reported, std::vector<std::string>{std::to_string(c.expected)});
        if (c.storedNumber != -1) {
            // The fallback changes only the global: with 99 stored, LanguageID becomes 13 and the
            // store still holds 99.
            EXPECT_EQ(h.store().getIntegerForKey(kKeyMyMultiLanguageID), c.storedNumber);
        }
    }
}

// The store's writes, as "key=value" in order.
std::vector<std::string> storeWrites(const Harness& h, size_t from = 0) {
    std::vector<std::string> out;
    const auto& all = h.events().all();
    for (size_t i = from; i < all.size(); ++i) {
        // The value is kept as JSON text, so an empty string appears as a pair of quotes and not
        // as nothing.
        if (all[i].kind == "store") out.push_back(all[i].key + "=" + all[i].storeJson);
        if (all[i].kind == "flush") out.push_back("flush");
    }
    return out;
}

TEST(StoredState, FirstRunWritesTheKeysOnceAndTheSecondStartReadsThemBack) {
    Harness h;
    // Marks the end of the log after the launch, so that only writes of the call below are
    // compared.
    size_t mark = h.events().all().size();
    initialiseStoreOrLoadPlayerState();
    std::vector<std::string> expected = {"isFirstTime2=true", "var_touch_case=40", "var_touch=40", "lblvalue=0",
                                         "Player1=\"\"", "Player2=\"\""};
    // The key ends in the number t followed by the player slot p: "yes_button_show31" is t = 3 for
    // slot 1. For each slot the seven zeros are written first and then t = 1 is written again as
    // 1, so that key appears twice in the expected list and its last value counts.
    for (int p = 0; p <= 1; ++p) {
        for (int t = 1; t <= 7; ++t) expected.push_back("yes_button_show" + std::to_string(t) + std::to_string(p) + "=0");
        expected.push_back("yes_button_show1" + std::to_string(p) + "=1");
        expected.push_back("tap_count" + std::to_string(p) + "=1");
    }
    // One flush closes the whole batch; a flush after each key would fail the comparison.
    expected.push_back("flush");
    EXPECT_EQ(storeWrites(h, mark), expected);
    for (int p = 0; p <= 1; ++p) {
        EXPECT_EQ(h.store().getIntegerForKey("yes_button_show1" + std::to_string(p)), 1);
        for (int t = 2; t <= 7; ++t)
            EXPECT_EQ(h.store().getIntegerForKey("yes_button_show" + std::to_string(t) + std::to_string(p)), 0);
        EXPECT_EQ(h.store().getIntegerForKey("tap_count" + std::to_string(p)), 1);
    }
    EXPECT_EQ(var_touch_case, 40);
    EXPECT_EQ(var_touch, 40);
    EXPECT_EQ(lblvalue, 0);

    // Later screens change some keys; the next process reads them back and writes nothing.
    h.store().setIntegerForKey("lblvalue", 1);
    h.store().setStringForKey("Player1", "Anna");
    h.store().setStringForKey("Player2", "Ben");
    h.store().setIntegerForKey("var_touch_case", 30);
    h.store().setIntegerForKey("var_touch", 20);
    h.store().flush();
    h.restart();
    mark = h.events().all().size();
    initialiseStoreOrLoadPlayerState();
    // The first-run mark is now in the store, so the same call takes its loading path. Flushes are
    // part of the trace too, so not even one of those is allowed.
    EXPECT_TRUE(storeWrites(h, mark).empty());
    EXPECT_EQ(lblvalue, 1);
    EXPECT_EQ(Player1, "Anna");
    EXPECT_EQ(Player2, "Ben");
    EXPECT_EQ(var_touch_case, 30);
    EXPECT_EQ(var_touch, 20);
    // The sound switches are not restored from the store.
    EXPECT_EQ(isBackground_SoundOn, 0);
    EXPECT_EQ(isEffect_SoundOn, 1);
}

TEST(StoredState, ADamagedPlayerSlotReadsAsTheFirstPlayerAndStaysStored) {
    // Valid slots are 0 and 1. The values try the first number past them, one below them and one
    // further off.
    for (int stored : {2, -1, 7}) {
        SCOPED_TRACE(stored);
        Harness h;
        // This first call uses up the first run. Without it the call after the restart would write
        // 0 over the damaged value, and the reading of a bad slot would never be tested.
        initialiseStoreOrLoadPlayerState();
        h.store().setIntegerForKey("lblvalue", stored);
        h.store().flush();
        h.restart();
        initialiseStoreOrLoadPlayerState();
        EXPECT_EQ(lblvalue, 0);
        EXPECT_EQ(storedPlayerSlot(), 0);
        // The bad number is corrected only as it is read; the store keeps it, so each later start
        // has to correct it again.
        EXPECT_EQ(h.store().getIntegerForKey("lblvalue"), stored);
    }
}

}  // namespace
