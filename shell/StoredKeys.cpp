/*
 * Either loads the player state from the settings store into the globals or, on the first run,
 * fills the store with starting values. The first-run branch leaves the globals as they are and
 * writes the current Player1 and Player2 to the store.
 */
#include "shell/StoredKeys.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "shell/Globals.hpp"

int storedPlayerSlot() {
    int slot = eng::store().getIntegerForKey(kKeyLblvalue, 0);
    if (slot == 0 || slot == 1) return slot;
    eng::logOnce(eng::LogLevel::Warn, "stored-lblvalue-" + std::to_string(slot), "shell",
                 eng::formatv("stored player slot %d is not 0 or 1; using the first player", slot));
    return 0;
}

void initialiseStoreOrLoadPlayerState() {
    auto& store = eng::store();
    if (store.getBoolForKey(kKeyIsFirstTime2, false)) {
        var_touch = store.getIntegerForKey(kKeyVarTouch, 0);
        var_touch_case = store.getIntegerForKey(kKeyVarTouchCase, 0);
        lblvalue = storedPlayerSlot();
        Player1 = store.getStringForKey(kKeyPlayer1, "");
        Player2 = store.getStringForKey(kKeyPlayer2, "");
        return;
    }
    store.setBoolForKey(kKeyIsFirstTime2, true);
    store.setIntegerForKey(kKeyVarTouchCase, 40);
    store.setIntegerForKey(kKeyVarTouch, 40);
    store.setIntegerForKey(kKeyLblvalue, 0);
    store.setStringForKey(kKeyPlayer1, Player1);
    store.setStringForKey(kKeyPlayer2, Player2);
    for (int p = 0; p <= 1; ++p) {
        // The type comes before the player: type 3 of player 1 is "yes_button_show31".
        for (int t = 1; t <= 7; ++t) store.setIntegerForKey(eng::formatv("yes_button_show%d%d", t, p), 0);
        // Has to follow the loop, which has just written 0 under this same key for type 1.
        store.setIntegerForKey(eng::formatv("yes_button_show1%d", p), 1);
        store.setIntegerForKey(eng::formatv("tap_count%d", p), 1);
    }
    store.flush();
}
