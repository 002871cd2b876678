// The platform side of the desktop program. Nothing leaves the machine: the promotion button and
// popup, the language report and analytics become log lines; the share sheet copies the saved
// picture into the user's pictures folder (or the data folder when there is none), prints where,
// and reports the share as finished. In the browser build the share hands the picture to the
// browser as a download instead, and the language report also has the page fetch that language's
// recordings.
#pragma once

#include <string>

#include "bridge/PlatformSide.hpp"

class DesktopPlatformSide : public PlatformSide {
public:
    std::unique_ptr<PlatformMethod> findStaticMethod(PlatformClass cls, const std::string& name,
                                                     const std::string& signature) override;

    // Overrides the folder shared pictures go to (tests, or a front end option).
    void setPicturesFolder(std::string folder) { picturesFolder_ = std::move(folder); }
    // The folder a shared picture is saved into: the override, else the user's pictures folder
    // when it exists, else the engine's data folder.
    std::string picturesFolder() const;
    // Copies the picture `fileName` (a plain file name in the engine's data folder) to a new file
    // in picturesFolder(). Returns the new file's path, or an empty string (with a logged error).
    std::string savePicture(const std::string& fileName) const;

private:
    std::string picturesFolder_;
};
