// Keys of the persistent settings store that the shell reads and writes, and the first-run
// initialisation of the store.
#pragma once

inline constexpr const char* kKeyIsFirstTime2 = "isFirstTime2";
inline constexpr const char* kKeyLblvalue = "lblvalue";
inline constexpr const char* kKeyPlayer1 = "Player1";
inline constexpr const char* kKeyPlayer2 = "Player2";
inline constexpr const char* kKeyVarTouchCase = "var_touch_case";
inline constexpr const char* kKeyVarTouch = "var_touch";
inline constexpr const char* kKeyIsLocalAppLanguage = "IsLocalAppLanguage";
inline constexpr const char* kKeyMyMultiLanguageID = "MyMultiLanguageID";
inline constexpr const char* kKeyIsBackgroundSoundOn = "isBackground_SoundOn";
inline constexpr const char* kKeyIsEffectSoundOn = "isEffect_SoundOn";

// The active player slot stored under "lblvalue". Slots index the per-player tables, so a stored
// value other than 0 or 1 (a damaged store) reads as 0, with a warning; the store keeps it.
int storedPlayerSlot();

// Run by the main screen each time it is initialised, before anything else reads the store.
// Once initialised ("isFirstTime2" true) it loads var_touch, var_touch_case, lblvalue, Player1 and
// Player2 from the store. On the very first run it writes the first-run keys instead (type 1
// switched on for both players, types 2..7 off, one switch on each) and flushes once.
void initialiseStoreOrLoadPlayerState();
