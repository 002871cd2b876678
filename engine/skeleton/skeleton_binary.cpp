// Binary skeleton files (.skel). Their layout changes with every editor version and is not read
// here; a file of this kind is refused with a reason the content maker can act on.
#include "engine/skeleton/skeleton_data.hpp"

namespace eng {

bool parseSkeletonBinary(const std::string&, SkeletonData& out, float, std::string* error) {
    out = SkeletonData{};
    if (error) *error = "a binary skeleton (.skel), which is not read: export the skeleton as JSON";
    return false;
}

}  // namespace eng
