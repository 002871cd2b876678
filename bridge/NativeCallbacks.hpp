// The two callbacks the platform side makes into the game, and the globals they write. The
// platform may call from any thread; the engine's thread polls the globals once per frame. The
// writer stores ScalePixels before it raises IsScaleWithAnimation (release), and the reader takes
// the flag (acquire) before it reads the value, so a new height is never seen later than its flag.
#pragma once

#include <atomic>
#include <optional>
#include <string_view>

// Height of every screen layer in percent of the full height; negative: pinned to the bottom.
extern std::atomic<float> ScalePixels;
// A new ScalePixels is waiting to be applied by the running screen.
extern std::atomic<bool> IsScaleWithAnimation;
// The platform side has finished a share or save-to-gallery request.
extern std::atomic<bool> isShareDoen;

// The integer value of a callback text: leading blanks, an optional sign, decimal digits; anything
// else ends the number, and a text without digits is 0. Values beyond the 32-bit range saturate.
int parseCallbackInteger(std::string_view text);

// Native method "ScaleMyView": ScalePixels := n + 1, then IsScaleWithAnimation := true.
void nativeScaleMyView(std::string_view text);
// Native method "saveShareCallback": isShareDoen := true.
void nativeSaveShareCallback();

// Engine thread: claims a pending view-scale request (clears the flag) and returns its height, or
// nothing when none is pending.
std::optional<float> takeViewScaleRequest();
// Engine thread: the current height, for a screen that starts (also clears a pending flag, which
// that screen's start takes care of). Returns the height.
float takeViewScaleForNewScreen();
// Engine thread: true once per finished share (clears isShareDoen).
bool takeShareDone();
