// Clips textured triangles to a polygon (a skeleton's clipping attachment), on the CPU: the
// polygon is cut into triangles (ear clipping), each of which is convex, and every drawn triangle
// is cut against each of them (Sutherland–Hodgman: keep the part inside each edge in turn). The
// pieces get texture coordinates and colours interpolated from the original triangle.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/backend/renderer.hpp"
#include "engine/math.hpp"

namespace eng {

class SkeletonClipper {
public:
    // Starts clipping to a polygon (x, y pairs, either winding). False, and no clipping, for fewer
    // than three points or a polygon without area.
    bool begin(const std::vector<float>& polygon);
    void end() { active_ = false; }
    bool active() const { return active_; }

    // Clips triangles (indices into `vertices`) and appends the visible parts to `outVertices` and
    // `outIndices` (indices counted from `outVertices`' start).
    void clip(const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices, std::vector<Vertex>& outVertices,
              std::vector<uint16_t>& outIndices) const;

    // The convex pieces of the current polygon, counter-clockwise (for tests).
    const std::vector<std::array<Vec2, 3>>& pieces() const { return pieces_; }

private:
    bool active_ = false;
    std::vector<std::array<Vec2, 3>> pieces_;
};

}  // namespace eng
