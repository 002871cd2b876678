// Sorting the device into display classes by its window size in pixels, once at launch.
#pragma once

struct DisplayClass {
    bool isIphone = false;
    bool isIphone5 = false;
    int I5_Width = 0;
    int I5_Height = 0;

    bool operator==(const DisplayClass&) const = default;
};

// Exact pixel sizes compared as floats; portrait when w <= h (a square counts as portrait).
DisplayClass classifyDisplay(float w, float h);

// Copies a class into the globals isIphone, isIphone5, I5_Width, I5_Height.
void applyDisplayClass(const DisplayClass& display);
