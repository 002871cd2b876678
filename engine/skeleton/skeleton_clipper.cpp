/*
 * Turns a polygon into counter-clockwise triangles once, then trims drawn triangles against each
 * of them. begin() has to succeed first: clip() reads the stored pieces, not the active flag, and
 * emits nothing when there are none. A drawn triangle that spans several pieces comes out as
 * several separate polygons, each with its own vertices. Both steps rest on one signed area test,
 * in which positive means left of an edge.
 */
#include "engine/skeleton/skeleton_clipper.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng {
namespace {

// Twice the signed area of o, a, b. With o (0,0), a (1,0) and b (0,1) it gives 1; swapping a and b
// gives -1.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Needs a, b, c counter-clockwise. Points on an edge count as inside.
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// A point inside a drawn triangle, with what it carries.
struct ClipPoint {
    Vec2 pos;
    // The weights are interpolated along with the position at every cut, so texture coordinates
    // and colour are worked out just once, at the end.
    float w0, w1, w2;  // barycentric weights in the original triangle
};

}  // namespace

bool SkeletonClipper::begin(const std::vector<float>& polygon) {
    active_ = false;
    pieces_.clear();
    size_t n = polygon.size() / 2;
    if (n < 3) return false;
    std::vector<Vec2> pts(n);
    float area = 0;
    for (size_t i = 0; i < n; ++i) pts[i] = {polygon[2 * i], polygon[2 * i + 1]};
    for (size_t i = 0; i < n; ++i) {
        const Vec2 &a = pts[i], &b = pts[(i + 1) % n];
        // The shoelace sum, twice the signed area: a unit square gives 2, or -2 when wound
        // clockwise.
        area += a.x * b.y - b.x * a.y;
    }
    // Written as a negated comparison so that a NaN area is refused too.
    if (!(std::fabs(area) > 1e-9f) || !std::isfinite(area)) return false;
    if (area < 0) std::reverse(pts.begin(), pts.end());  // counter-clockwise from here on

    // Ear clipping: cut off a corner whose triangle turns left and holds no other point.
    std::vector<Vec2> ring = pts;
    size_t guard = ring.size() * ring.size() + 8;
    while (ring.size() > 3 && guard-- > 0) {
        bool cut = false;
        size_t m = ring.size();
        for (size_t i = 0; i < m; ++i) {
            Vec2 a = ring[(i + m - 1) % m], b = ring[i], c = ring[(i + 1) % m];
            if (cross(a, b, c) <= 0) continue;  // a reflex (or flat) corner is no ear
            bool empty = true;
            for (size_t j = 0; j < m && empty; ++j) {
                // The corner's own three points lie on the triangle's edges and would count as
                // inside, so no ear would ever be found without this skip.
                if (j == i || j == (i + 1) % m || j == (i + m - 1) % m) continue;
                if (inTriangle(ring[j], a, b, c)) empty = false;
            }
            if (!empty) continue;
            pieces_.push_back({a, b, c});
            ring.erase(ring.begin() + long(i));
            cut = true;
            // The erase changed the neighbours and made m stale, so the search starts again.
            break;
        }
        if (!cut) break;  // a polygon that crosses itself: fan out the rest
    }
    // Normally three points are left and this adds the last triangle. After an early stop, fan
    // triangles that do not turn left are dropped, because clip() needs counter-clockwise pieces.
    for (size_t i = 1; i + 1 < ring.size(); ++i)
        if (cross(ring[0], ring[i], ring[i + 1]) > 0) pieces_.push_back({ring[0], ring[i], ring[i + 1]});
    active_ = !pieces_.empty();
    return active_;
}

void SkeletonClipper::clip(const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices,
                           std::vector<Vertex>& outVertices, std::vector<uint16_t>& outIndices) const {
    std::vector<ClipPoint> poly, next;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vertex& v0 = vertices[indices[t]];
        const Vertex& v1 = vertices[indices[t + 1]];
        const Vertex& v2 = vertices[indices[t + 2]];
        for (const auto& piece : pieces_) {
            poly = {{v0.pos, 1, 0, 0}, {v1.pos, 0, 1, 0}, {v2.pos, 0, 0, 1}};
            for (int e = 0; e < 3 && !poly.empty(); ++e) {
                Vec2 a = piece[e], b = piece[(e + 1) % 3];
                next.clear();
                for (size_t i = 0; i < poly.size(); ++i) {
                    const ClipPoint& p = poly[i];
                    const ClipPoint& q = poly[(i + 1) % poly.size()];
                    float dp = cross(a, b, p.pos), dq = cross(a, b, q.pos);
                    if (dp >= 0) next.push_back(p);
                    // The edge is crossed, so dp and dq differ and the division is defined. With
                    // dp 3 and dq -1, f is 0.75: three quarters of the way from p to q.
                    if ((dp >= 0) != (dq >= 0)) {
                        float f = dp / (dp - dq);
                        next.push_back({p.pos + (q.pos - p.pos) * f, p.w0 + (q.w0 - p.w0) * f, p.w1 + (q.w1 - p.w1) * f,
                                        p.w2 + (q.w2 - p.w2) * f});
                    }
                }
                poly.swap(next);
            }
            // Indices are 16-bit, so a polygon that would not fit is left out whole rather than
            // letting them wrap.
            if (poly.size() < 3 || outVertices.size() + poly.size() > 65535) continue;
            auto base = static_cast<uint16_t>(outVertices.size());
            for (const ClipPoint& p : poly) {
                Vertex v;
                v.pos = p.pos;
                v.uv = v0.uv * p.w0 + v1.uv * p.w1 + v2.uv * p.w2;
                auto mixByte = [&](uint8_t x, uint8_t y, uint8_t z) {
                    float c = float(x) * p.w0 + float(y) * p.w1 + float(z) * p.w2;
                    return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 255.0f)));
                };
                v.color = {mixByte(v0.color.r, v1.color.r, v2.color.r), mixByte(v0.color.g, v1.color.g, v2.color.g),
                           mixByte(v0.color.b, v1.color.b, v2.color.b), mixByte(v0.color.a, v1.color.a, v2.color.a)};
                outVertices.push_back(v);
            }
            // A fan from the first corner works because the cut polygon is convex; five corners
            // give three triangles.
            for (size_t i = 1; i + 1 < poly.size(); ++i) {
                outIndices.push_back(base);
                outIndices.push_back(static_cast<uint16_t>(base + i));
                outIndices.push_back(static_cast<uint16_t>(base + i + 1));
            }
        }
    }
}

}  // namespace eng
