// The process-wide shared state of the game: plain globals owned by no object. They keep their
// values across scene changes; each screen re-reads the stored keys it needs when it starts.
// The three globals the platform side writes (ScalePixels, IsScaleWithAnimation, isShareDoen) are
// atomics declared with the native callbacks.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "bridge/NativeCallbacks.hpp"
#include "engine/math.hpp"

class SettingPanel;
class ParticleSetup;
class LanguageSelection;

// --- display and layout (set by the launch handler) -----------------------------------------------
extern eng::Size My_ScreenSize;  // the design grid: 1024 x 768 once the launch has run
extern bool isIphone;            // one of the small-phone pixel sizes
extern bool isIphone5;           // one of the tall-phone pixel sizes
extern int I5_Width;             // 44 for a tall phone in landscape, else 0
extern int I5_Height;            // 44 for a tall phone in portrait, else 0

// --- game state ------------------------------------------------------------------------------------
extern int Selected_Level;  // game number 1..7 of the game that is or will be running
extern int lblvalue;        // active player slot, 0 or 1
extern std::string Player1;
extern std::string Player2;
extern int LanguageID;            // active language number 0..54 (13 English)
extern int isEffect_SoundOn;      // 1 on, 0 off
extern int isBackground_SoundOn;  // 1 on, 0 off; off in every new process
extern int var_touch_case;        // 40 ABC, 30 Abc, 20 as stored, 10 while a case slider is dragged
extern int var_touch;             // carried from the store, never changed
extern bool VocalPlay;            // flash cards: a card tap may start the word voice
extern bool MainPopup;            // main screen showing, play not yet tapped
extern bool Allowmul;             // the language popup is open over the game selection screen
extern bool isMultiLanguagePopupOpen;

// --- word model ------------------------------------------------------------------------------------
extern int yes_button_show[20];  // type x 2 + slot: the type is switched on
extern int tap_count[2];         // switches on, per slot
extern int RabdomWord_get[300];
extern int RabdomWord_getTemp[300];
extern int RabdomWord_get_wrong[300];
extern int RandomWord_type;
extern int RandomWord_type_wrong;
extern int EndTheloop;
extern int EndTheloop1;
extern int tapCheck1[2];
extern int tapCheck2[2];
extern int tapCheck3[2];
extern int tapCheck4[2];
extern int tapCheck5[2];
extern int tapCheck6[2];
extern int rndmObj_check_tag1[300];
extern int rndmObj_check_tag2[100];
extern int rndmObj_check_tag3[100];
extern int rndmObj_check_tag4[100];
extern int rndmObj_check_tag5[100];
extern int rndmObj_check_tag6[200];

// --- per-screen nodes --------------------------------------------------------------------------------
// Each screen keeps some of its own nodes here as well, so its scheduled callbacks and back-key
// handler can reach them. The screen owns the node; the global only observes it and is empty (or
// expired) once the screen is gone.
extern std::weak_ptr<SettingPanel> MainScreen_SettingPanel;
extern std::weak_ptr<SettingPanel> selssetting;
extern std::weak_ptr<SettingPanel> lvlsetting;
extern std::weak_ptr<SettingPanel> FleshCard_Setting;
extern std::weak_ptr<SettingPanel> Gear_Setting;
extern std::weak_ptr<SettingPanel> p1_setting;
extern std::weak_ptr<SettingPanel> phase_3Setting;
extern std::weak_ptr<SettingPanel> phase_4Setting;
extern std::weak_ptr<SettingPanel> p5_setting;
extern std::weak_ptr<SettingPanel> phase_7Setting;
extern std::weak_ptr<ParticleSetup> player_partCall;
extern std::weak_ptr<ParticleSetup> level_PartCall;
extern std::weak_ptr<ParticleSetup> part_call;
extern std::weak_ptr<ParticleSetup> p5_part_call;
extern std::weak_ptr<ParticleSetup> phase3_particle;
extern std::array<std::weak_ptr<ParticleSetup>, 5> Phase4_Particle;
extern std::array<std::weak_ptr<ParticleSetup>, 5> phase7_particle;
extern std::weak_ptr<LanguageSelection> lang2;
extern std::weak_ptr<LanguageSelection> lang1;
extern std::weak_ptr<LanguageSelection> lang;

// Puts every global above (and the three callback globals) back to its value at process start, so
// a test can boot the game afresh in the same process.
void resetGlobalsForNewProcess();
