// The game's calls to the app's platform side (promotion button and popup, app language, share
// sheet). Static operations only; each looks its platform method up at every call and does nothing
// more when the method is missing.
#pragma once

#include <string>

class demoClass {
public:
    demoClass() = delete;

    // "showMore" / "hideMore" of the main activity.
    static void TESKPromotion_ShowMoreButton();
    static void TESKPromotion_HideMoreButton();
    // "mainScreenTrue" or "mainScreenFalse" of the main activity.
    static void TESKPromotion_ShowHomeScreenPopup(bool show);
    // "call_multilang" of the main activity with the language number as decimal text.
    static void My_LanguageCodeIs(int n);
    // "getInstance" of the main activity (the main screen's back key).
    static void getInstance();
    // "SaveImageAndroidJNI" of the JNI bridge with the picture "Image_Save.png" of the writable folder.
    static void Open_Share_Sheet();
};

// Signature of the main activity's methods that take nothing and return the activity object.
std::string activityObjectSignature();
