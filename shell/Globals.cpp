/*
 * Defines the game's shared variables with their start values and can put them all back. Each
 * start value is therefore written twice, at the definition and in resetGlobalsForNewProcess, and
 * the two have to agree. A global added here also needs a line in the reset, or its value leaks
 * from one boot to the next within a process.
 */
#include "shell/Globals.hpp"

#include <algorithm>
#include <iterator>

#include "shell/Languages.hpp"

// Zero size and no phone class until the launch handler runs; layout code that reads these earlier
// sees the defaults.
eng::Size My_ScreenSize{0, 0};
bool isIphone = false;
bool isIphone5 = false;
int I5_Width = 0;
int I5_Height = 0;

// Games are numbered from 1 but player slots from 0, hence the different start values.
int Selected_Level = 1;
int lblvalue = 0;
std::string Player1;
std::string Player2;
// Settled at launch; English until then.
int LanguageID = kEnglish;
int isEffect_SoundOn = 1;
int isBackground_SoundOn = 0;
int var_touch_case = 40;
int var_touch = 40;
bool VocalPlay = true;
bool MainPopup = false;
bool Allowmul = false;
bool isMultiLanguagePopupOpen = false;

// Indexed by type x 2 + slot, so type 3 in slot 1 is element 7 and word types 1 to 6 use elements
// 2 to 13.
int yes_button_show[20] = {};
int tap_count[2] = {};
int RabdomWord_get[300] = {};
int RabdomWord_getTemp[300] = {};
int RabdomWord_get_wrong[300] = {};
int RandomWord_type = 0;
int RandomWord_type_wrong = 0;
int EndTheloop = 0;
int EndTheloop1 = 0;
int tapCheck1[2] = {};
int tapCheck2[2] = {};
int tapCheck3[2] = {};
int tapCheck4[2] = {};
int tapCheck5[2] = {};
int tapCheck6[2] = {};
int rndmObj_check_tag1[300] = {};
int rndmObj_check_tag2[100] = {};
int rndmObj_check_tag3[100] = {};
int rndmObj_check_tag4[100] = {};
int rndmObj_check_tag5[100] = {};
int rndmObj_check_tag6[200] = {};

// Weak pointers keep no node alive: lock one and test the result before use, since the screen may
// already be gone. They also work with the classes only declared in the header.
std::weak_ptr<SettingPanel> MainScreen_SettingPanel;
std::weak_ptr<SettingPanel> selssetting;
std::weak_ptr<SettingPanel> lvlsetting;
std::weak_ptr<SettingPanel> FleshCard_Setting;
std::weak_ptr<SettingPanel> Gear_Setting;
std::weak_ptr<SettingPanel> p1_setting;
std::weak_ptr<SettingPanel> phase_3Setting;
std::weak_ptr<SettingPanel> phase_4Setting;
std::weak_ptr<SettingPanel> p5_setting;
std::weak_ptr<SettingPanel> phase_7Setting;
std::weak_ptr<ParticleSetup> player_partCall;
std::weak_ptr<ParticleSetup> level_PartCall;
std::weak_ptr<ParticleSetup> part_call;
std::weak_ptr<ParticleSetup> p5_part_call;
std::weak_ptr<ParticleSetup> phase3_particle;
std::array<std::weak_ptr<ParticleSetup>, 5> Phase4_Particle;
std::array<std::weak_ptr<ParticleSetup>, 5> phase7_particle;
std::weak_ptr<LanguageSelection> lang2;
std::weak_ptr<LanguageSelection> lang1;
std::weak_ptr<LanguageSelection> lang;

namespace {

// Takes the array by reference so that its length is deduced; the call covers the whole array even
// if its size changes, and a plain pointer does not compile.
template <class T, size_t N>
void zero(T (&a)[N]) {
    std::fill(std::begin(a), std::end(a), T{});
}

}  // namespace

void resetGlobalsForNewProcess() {
    My_ScreenSize = eng::Size(0, 0);
    isIphone = false;
    isIphone5 = false;
    I5_Width = 0;
    I5_Height = 0;
    // These three are defined with the native callbacks, so their start values are repeated here.
    ScalePixels = 100.0f;
    IsScaleWithAnimation = false;
    isShareDoen = false;

    Selected_Level = 1;
    lblvalue = 0;
    Player1.clear();
    Player2.clear();
    LanguageID = kEnglish;
    isEffect_SoundOn = 1;
    isBackground_SoundOn = 0;
    var_touch_case = 40;
    var_touch = 40;
    VocalPlay = true;
    MainPopup = false;
    Allowmul = false;
    isMultiLanguagePopupOpen = false;

    zero(yes_button_show);
    zero(tap_count);
    zero(RabdomWord_get);
    zero(RabdomWord_getTemp);
    zero(RabdomWord_get_wrong);
    RandomWord_type = 0;
    RandomWord_type_wrong = 0;
    EndTheloop = 0;
    EndTheloop1 = 0;
    zero(tapCheck1);
    zero(tapCheck2);
    zero(tapCheck3);
    zero(tapCheck4);
    zero(tapCheck5);
    zero(tapCheck6);
    zero(rndmObj_check_tag1);
    zero(rndmObj_check_tag2);
    zero(rndmObj_check_tag3);
    zero(rndmObj_check_tag4);
    zero(rndmObj_check_tag5);
    zero(rndmObj_check_tag6);

    // Resetting drops only the observation; a node that its screen still owns lives on. The panels
    // and the particle nodes are different pointer types, so each needs a loop of its own.
    for (auto* p : {&MainScreen_SettingPanel, &selssetting, &lvlsetting, &FleshCard_Setting, &Gear_Setting,
                    &p1_setting, &phase_3Setting, &phase_4Setting, &p5_setting, &phase_7Setting})
        p->reset();
    for (auto* p : {&player_partCall, &level_PartCall, &part_call, &p5_part_call, &phase3_particle}) p->reset();
    for (auto& p : Phase4_Particle) p.reset();
    for (auto& p : phase7_particle) p.reset();
    lang2.reset();
    lang1.reset();
    lang.reset();
}
