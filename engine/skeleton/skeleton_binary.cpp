#include "engine/skeleton/skeleton_data.hpp"

namespace eng {

bool parseSkeletonBinary(const std::string&, SkeletonData& out, float, std::string* error) {
    out = SkeletonData{};
    if (error) *error = "not JSON (binary skeleton files are not read)";
    return false;
}

}  // namespace eng
