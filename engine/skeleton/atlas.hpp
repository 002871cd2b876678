// Texture atlases in the text format skeleton editors export (libgdx-style). Both syntaxes are
// read: the older one (region fields "xy", "size", "orig", "offset", "rotate: true|false") and the
// newer one ("bounds", "offsets", "rotate: 0|90|180|270", "pma"), with or without indentation and
// spaces.
//
// Layout: a page starts with its image name on the first line after a blank line (or at the start
// of the file), followed by "key: value" lines for the page; each following line without a colon
// names a region, and the "key: value" lines after it belong to that region.
//
// Rotation: a region written with rotate 90 (or "true") is stored in the page turned 90 degrees
// counter-clockwise, so it covers height × width pixels of the page; 180 and 270 likewise. Region
// width and height are always those of the unturned picture.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/math.hpp"

namespace eng {

struct AtlasPage {
    std::string name;      // picture file, relative to the atlas file's folder
    int width = 0;         // 0 when the file does not say (the loaded picture's size is used)
    int height = 0;
    bool premultipliedAlpha = false;
};

struct AtlasRegion {
    std::string name;
    int page = 0;
    int x = 0, y = 0;                 // top-left of the stored pixels in the page
    int width = 0, height = 0;        // packed size of the unturned picture
    int degrees = 0;                  // 0, 90, 180 or 270
    int offsetX = 0, offsetY = 0;     // packed part inside the original picture (from its lower-left)
    int originalWidth = 0, originalHeight = 0;  // before whitespace was stripped
    int index = -1;

    // Texture coordinates (0..1, v from the top) of the unturned picture's lower-left, lower-right,
    // upper-right and upper-left corners, for a page of the given pixel size.
    std::array<Vec2, 4> cornerUVs(int pageWidth, int pageHeight) const;
    // Texture coordinates of a point of the original picture given as fractions of its size (u to
    // the right, v downwards, as meshes write them), through the packed part's offset and turn.
    Vec2 pageUV(float u, float v, int pageWidth, int pageHeight) const;
};

struct Atlas {
    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;
    // The first region of that name (attachments name their region by path), or null.
    const AtlasRegion* findRegion(const std::string& name) const;
    // The region of a sequence frame: the numbered name, or the base name with that index
    // (packers write a frame either way), or null.
    const AtlasRegion* findFrame(const std::string& numberedName, const std::string& baseName, int index) const;
};

// Parses atlas text. Unknown keys are ignored. Returns false (with a reason) when the text holds no
// page, or when a value that must be numeric is not; `out` then holds what came before the fault.
bool parseAtlas(const std::string& text, Atlas& out, std::string* error = nullptr);

}  // namespace eng
