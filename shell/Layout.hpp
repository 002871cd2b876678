// Layout factors and the placement convention every screen uses, and the text-fitting helper.
//
// All positions and scales are given on the 1024 x 768 design grid (origin lower left, y up) and
// computed from My_ScreenSize at the moment they are set:
//   POSX = W / (W < H ? 768 : 1024), POSY = H / (H < W ? 768 : 1024), SCALEXY = (POSX + POSY) / 2.
#pragma once

#include "engine/label.hpp"
#include "engine/math.hpp"
#include "engine/node.hpp"
#include "engine/sprite.hpp"

#include <string>

float POSX();
float POSY();
float SCALEXY();

// "at (x, y)": the position (POSX * x, POSY * y).
eng::Vec2 atPos(float x, float y);
// Where a screen puts the nodes it hides by position: far outside every window.
inline constexpr eng::Vec2 kOutOfSight{10000, 10000};
// "scaled by s": horizontal scale s * POSX, vertical scale s * POSY.
void setScaledBy(eng::Node& node, float s);
// "uniformly scaled by s": s * SCALEXY on both axes.
void setUniformlyScaledBy(eng::Node& node, float s);
// "filling the screen": centred at (W / 2, H / 2), scaled by POSX and POSY.
void fillScreen(eng::Node& node);

// Fits a label to a box w x h: when the rendered text is wider than w, the font size becomes the
// whole part of font size * w / rendered width. The height is not used; the text is not broken.
void wrapText(eng::Label& label, float w, float h);
// The same for a screen's observer pointer; a null label is left alone.
void wrapText(eng::Label* label, float w, float h);

// Shrinks a label whose text is wider than `room` (in the label's own units) to the largest whole
// font size at which it fits, never below `smallest`; a text that already fits keeps its size.
// False when the text does not fit even at `smallest` (it is left at that size).
bool shrinkToFit(eng::Label& label, float room, float smallest);

// On the wide display class a layout adds the class's extra width to an element and may then move
// the whole screen by it again, which can push a control a child must touch past the edge of the
// visible area. shiftIntoScreen tells how far the control must move (in the units of `space`, by
// default its parent) for its bounding box to lie whole inside the design area, kEdgeMargin from
// the edge: nothing for a control already inside, and nothing on the other display classes. A
// group the control belongs to (a column, a window and its speaker) moves by it together;
// keepInsideScreen moves the control itself and returns the shift.
inline constexpr float kEdgeMargin = 2.0f;
eng::Vec2 shiftIntoScreen(const eng::Node& control, const eng::Node* space = nullptr);
eng::Vec2 keepInsideScreen(eng::Node& control);

// A screen's background: on the tall-phone display class the wide picture, centred and unscaled,
// with the whole screen layer moved right by I5_Width; otherwise the picture filling the screen.
// Added to `screen` at z-order 0; returns it.
eng::Sprite* addScreenBackground(eng::Node& screen, const std::string& picture, const std::string& widePicture);
