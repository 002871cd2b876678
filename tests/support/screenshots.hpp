// Headless screenshots of the suites: pictures drawn by the software renderer into
// build/screenshots/ of the source tree, so the art and layout can be looked at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/backend/image.hpp"
#include "tests/support/harness.hpp"

namespace harness {

// build/screenshots/<name> of the source tree; the folder is made when missing.
inline std::string screenshotPath(const std::string& name) {
    const std::string dir = std::string(LUMIRROW_SOURCE_DIR) + "/build/screenshots";
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

// Saves the frame as build/screenshots/<name> and checks that the file reads back as a picture of
// the window's size.
inline void saveScreenshotAs(Harness& h, const std::string& name) {
    const std::string path = screenshotPath(name);
    EXPECT_TRUE(h.saveScreenshot(path)) << path;
    eng::Image img;
    ASSERT_TRUE(eng::loadImage(path, img)) << path;
    EXPECT_EQ(img.width, h.options().width) << path;
    EXPECT_EQ(img.height, h.options().height) << path;
}

}  // namespace harness
