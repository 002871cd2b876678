/*
 * Records triangle and clip calls as a command list over shared vertex and index arrays, merging
 * neighbouring triangle calls that agree in state, and later sends them to a renderer. The list
 * can be compared with an earlier one, either to mark screen cells that need redrawing or to
 * measure how far the picture moved. A damage grid must be sized by reset before damageSince fills
 * it; its rectangles can then bound a partial replay. Comparisons work on stored bytes and
 * per-command offsets, so both lists must stay unchanged while they run.
 */
#include "engine/draw_list.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace eng {

namespace {
// An index is a uint16_t counted from its command's first vertex, so this bounds one command, not
// the list.
constexpr uint32_t kMaxBatchVertices = 65535;  // 16-bit indices
}

// Only the fields that matter for the kind are compared. firstVertex and firstIndex are left out
// on purpose: the same command may sit at another offset when something before it grew. The
// geometry itself has to be compared separately.
bool DrawList::Command::operator==(const Command& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
        case Kind::Triangles:
            return texture == o.texture && textureSerial == o.textureSerial && blend == o.blend &&
                   vertexCount == o.vertexCount && indexCount == o.indexCount;
        case Kind::PushClip: return clip == o.clip;
        case Kind::PopClip: return true;
    }
    return false;
}

void DrawList::clear() {
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    recordedDraws_ = 0;
}

void DrawList::addTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const uint16_t* indices,
                            int indexCount, BlendFunc blend) {
    // The limit is tested here as well as on merging, because a single call above it could not fit
    // even in a command of its own.
    if (!vertices || !indices || vertexCount <= 0 || indexCount < 3 || uint32_t(vertexCount) > kMaxBatchVertices) return;
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount) return;  // a broken batch draws nothing rather than garbage
    // Counted after the checks, so a rejected call leaves no trace. Three accepted calls merged
    // into one command give 3 here and 1 from drawCalls().
    ++recordedDraws_;
    // The serial is copied while the texture is at hand, so later comparisons never have to follow
    // the pointer.
    uint64_t serial = texture ? texture->serial : 0;
    Command* last = commands_.empty() ? nullptr : &commands_.back();
    // Only the last command may be extended. Joining an earlier one would change the drawing order
    // or carry triangles across a clip change.
    if (!last || last->kind != Command::Kind::Triangles || last->texture != texture || last->textureSerial != serial ||
        !(last->blend == blend) || last->vertexCount + uint32_t(vertexCount) > kMaxBatchVertices) {
        Command c;
        c.kind = Command::Kind::Triangles;
        c.texture = texture;
        c.textureSerial = serial;
        c.blend = blend;
        c.firstVertex = uint32_t(vertices_.size());
        c.firstIndex = uint32_t(indices_.size());
        commands_.push_back(c);
        // push_back may move the array, so the pointer is taken again from the stored command.
        last = &commands_.back();
    }
    // The base must be read before vertexCount is raised below. With 4 vertices already in the
    // command, incoming indices 0, 1, 2 are stored as 4, 5, 6. The limit above keeps the sum
    // within 16 bits.
    auto base = static_cast<uint16_t>(last->vertexCount);
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    for (int i = 0; i < indexCount; ++i) indices_.push_back(static_cast<uint16_t>(base + indices[i]));
    last->vertexCount += uint32_t(vertexCount);
    last->indexCount += uint32_t(indexCount);
}

void DrawList::pushClip(const Rect& designRect) {
    Command c;
    c.kind = Command::Kind::PushClip;
    c.clip = designRect;
    commands_.push_back(c);
}

void DrawList::popClip() {
    Command c;
    c.kind = Command::Kind::PopClip;
    commands_.push_back(c);
}

bool DrawList::sameAs(const DrawList& other) const {
    if (commands_ != other.commands_) return false;
    // Equal sizes must be established first, since the byte comparisons read as many elements from
    // the other list as this one has.
    if (vertices_.size() != other.vertices_.size() || indices_.size() != other.indices_.size()) return false;
    // Vertex is three plain fields without padding, so the bytes say whether two are equal.
    static_assert(sizeof(Vertex) == 2 * sizeof(Vec2) + sizeof(Color4B));
    return std::memcmp(vertices_.data(), other.vertices_.data(), vertices_.size() * sizeof(Vertex)) == 0 &&
           std::memcmp(indices_.data(), other.indices_.data(), indices_.size() * sizeof(uint16_t)) == 0;
}

void DrawList::replay(Renderer& renderer) const {
    for (const Command& c : commands_) {
        switch (c.kind) {
            case Command::Kind::Triangles:
                // Stored indices are relative to the command, so the vertex pointer has to be
                // moved to firstVertex for them to hit the right vertices.
                renderer.drawTriangles(c.texture, vertices_.data() + c.firstVertex, int(c.vertexCount),
                                       indices_.data() + c.firstIndex, int(c.indexCount), c.blend);
                break;
            case Command::Kind::PushClip: renderer.pushClip(c.clip); break;
            case Command::Kind::PopClip: renderer.popClip(); break;
        }
    }
}

// --- damage ------------------------------------------------------------------------------------

void FrameDamage::reset(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Rounded up so a partial cell at the edge counts: a width of 100 gives 4 columns, the last
    // one reaching to pixel 128.
    cols_ = (width_ + kCell - 1) / kCell;
    rows_ = (height_ + kCell - 1) / kCell;
    cells_.assign(size_t(cols_) * size_t(rows_), 0);
    marked_ = 0;
    all_ = false;
}

void FrameDamage::add(float x0, float y0, float x1, float y1) {
    // The negated comparisons also turn away NaN, and the inverted bounds that boundsOf gives for
    // no vertices.
    if (all_ || !(x1 >= x0) || !(y1 >= y0)) return;
    // An infinite coordinate has no cell and would make the conversion to int below undefined, so
    // the whole screen is marked instead.
    if (!std::isfinite(x0 + y0 + x1 + y1)) {
        all_ = true;
        return;
    }
    // One pixel more on each side: smooth sampling and rounding reach that far.
    int c0 = std::max(0, int(std::floor((x0 - 1) / kCell))), c1 = std::min(cols_ - 1, int(std::floor((x1 + 1) / kCell)));
    // With y0 = 40 and y1 = 63 the widened range is 39 to 64, which is rows 1 to 2. A rectangle
    // off the screen, or an empty grid, leaves the first index above the last, so the loops do not
    // run.
    int r0 = std::max(0, int(std::floor((y0 - 1) / kCell))), r1 = std::min(rows_ - 1, int(std::floor((y1 + 1) / kCell)));
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            uint8_t& cell = cells_[size_t(r) * size_t(cols_) + size_t(c)];
            // Must come before the cell is set: only the change from 0 to 1 counts, so overlapping
            // rectangles do not inflate the fraction.
            marked_ += cell == 0;
            cell = 1;
        }
}

double FrameDamage::fraction() const {
    if (all_) return 1;
    return cells_.empty() ? 0 : double(marked_) / double(cells_.size());
}

std::vector<PixelRect> FrameDamage::rects(size_t maxRects) const {
    std::vector<PixelRect> out;
    if (all_) {
        out.push_back({0, 0, width_, height_});
        return out;
    }
    // Held as indices rather than pointers because `out` grows during the scan.
    std::vector<size_t> open;  // rects that end at the row above
    for (int r = 0; r < rows_; ++r) {
        std::vector<size_t> next;
        for (int c = 0; c < cols_;) {
            if (!cells_[size_t(r) * size_t(cols_) + size_t(c)]) {
                ++c;
                continue;
            }
            int start = c;
            while (c < cols_ && cells_[size_t(r) * size_t(cols_) + size_t(c)]) ++c;
            PixelRect run{start * kCell, r * kCell, c * kCell, (r + 1) * kCell};
            bool joined = false;
            for (size_t i : open) {
                // Only an exact match of both sides is joined, so no unmarked cell is taken in.
                // Columns 2 and 3 marked in rows 0 and 1 give 64..128 by 0..32 first, then y1
                // grows to 64.
                if (out[i].x0 == run.x0 && out[i].x1 == run.x1) {
                    out[i].y1 = run.y1;
                    next.push_back(i);
                    joined = true;
                    break;
                }
            }
            if (!joined) {
                out.push_back(run);
                next.push_back(out.size() - 1);
            }
        }
        // A rectangle not continued in this row drops out here, so a gap ends it even if the same
        // columns are marked again further down.
        open = std::move(next);
    }
    auto joint = [](const PixelRect& a, const PixelRect& b) {
        return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    };
    // A limit of 0 is treated as 1, so marked cells are never lost. Inside the loop there are at
    // least two rectangles, which makes the starting pair 0 and 1 valid.
    while (out.size() > std::max<size_t>(maxRects, 1)) {
        size_t bi = 0, bj = 1;
        long long best = std::numeric_limits<long long>::max();
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j) {
                // The pixels the joint rectangle covers beyond the two areas. Two 32 x 32 cells
                // side by side cost 0; with one empty cell between them it is 96 * 32 - 2 * 1024 =
                // 1024.
                long long added = joint(out[i], out[j]).area() - out[i].area() - out[j].area();
                if (added < best) {
                    best = added;
                    bi = i;
                    bj = j;
                }
            }
        out[bi] = joint(out[bi], out[bj]);
        // bj is greater than bi, so erasing it does not shift the joined rectangle.
        out.erase(out.begin() + long(bj));
    }
    // Runs end on cell borders, which can lie past the screen: at a width of 100 a run ending at
    // 128 is cut to 100.
    for (PixelRect& p : out) {
        p.x1 = std::min(p.x1, width_);
        p.y1 = std::min(p.y1, height_);
    }
    return out;
}

DrawList::Bounds DrawList::boundsOf(uint32_t first, uint32_t count, const AffineTransform& toScreen) const {
    // Starting inverted lets the first vertex set all four sides. With no vertices the bounds stay
    // inverted, and both FrameDamage::add and the area test in replay reject them.
    Bounds b{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
             std::numeric_limits<float>::lowest()};
    for (uint32_t i = first; i < first + count && i < vertices_.size(); ++i) {
        Vec2 p = toScreen.apply(vertices_[i].pos);
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// True when the indices come in groups of six and group n uses only vertices 4n to 4n + 3. With 8
// vertices and 12 indices, index number 7 belongs to quad 1 and must be 4 to 7. Callers rely on
// this to treat each quad on its own; the order of corners inside a quad is not checked.
bool DrawList::isQuadList(const Command& c) const {
    if (c.vertexCount % 4 != 0 || c.indexCount != c.vertexCount / 4 * 6) return false;
    for (uint32_t i = 0; i < c.indexCount; ++i)
        if (indices_[c.firstIndex + i] / 4 != i / 6) return false;
    return true;
}

// Commands are paired by kind from both ends, the unpaired middle is marked, then each pair is
// compared in detail. Take triangles, push, triangles, pop against triangles, push, pop: the
// prefix is 2, the suffix 1, and only the extra triangles lie between.
void DrawList::damageSince(const DrawList& shown, const AffineTransform& toScreen, FrameDamage& damage) const {
    auto markCommand = [&](const DrawList& list, const Command& c) {
        if (c.kind != Command::Kind::Triangles) return;
        Bounds b = list.boundsOf(c.firstVertex, c.vertexCount, toScreen);
        damage.add(b.x0, b.y0, b.x1, b.y1);
    };
    const auto& mine = commands_;
    const auto& theirs = shown.commands_;
    // Pair the commands the two lists share at their start and at their end.
    size_t prefix = 0;
    while (prefix < mine.size() && prefix < theirs.size() && mine[prefix].kind == theirs[prefix].kind) ++prefix;
    size_t suffix = 0;
    // The suffix may use only what the prefix left over, otherwise one command could be paired
    // twice.
    while (suffix < mine.size() - prefix && suffix < theirs.size() - prefix &&
           mine[mine.size() - 1 - suffix].kind == theirs[theirs.size() - 1 - suffix].kind)
        ++suffix;
    // What lies between came or went: fine as long as no clip begins or ends there (the clips of
    // the commands after it would differ).
    for (size_t i = prefix; i < mine.size() - suffix; ++i) {
        if (mine[i].kind != Command::Kind::Triangles) return damage.addAll();
        markCommand(*this, mine[i]);
    }
    for (size_t i = prefix; i < theirs.size() - suffix; ++i) {
        if (theirs[i].kind != Command::Kind::Triangles) return damage.addAll();
        markCommand(shown, theirs[i]);
    }
    auto pair = [&](const Command& c, const Command& d) {
        if (c.kind != Command::Kind::Triangles) {
            // A changed clip affects the commands after it, not an area of its own, so everything
            // is marked.
            if (!(c == d)) damage.addAll();
            return;
        }
        // The == test comes first because it guarantees equal counts, without which the byte
        // comparisons could read past the other list's arrays. Each list uses its own offsets.
        const bool sameShape = c == d && std::memcmp(indices_.data() + c.firstIndex, shown.indices_.data() + d.firstIndex,
                                                     c.indexCount * sizeof(uint16_t)) == 0;
        if (sameShape && std::memcmp(vertices_.data() + c.firstVertex, shown.vertices_.data() + d.firstVertex,
                                     c.vertexCount * sizeof(Vertex)) == 0)
            return;
        if (sameShape && c.vertexCount > 4 && isQuadList(c)) {
            // A batch of quads (particles, a run of sprites): only the quads that changed.
            for (uint32_t q = 0; q < c.vertexCount; q += 4) {
                if (std::memcmp(vertices_.data() + c.firstVertex + q, shown.vertices_.data() + d.firstVertex + q,
                                4 * sizeof(Vertex)) == 0)
                    continue;
                // Both places are marked: the old one to uncover what was behind the quad, the new
                // one to show it.
                Bounds a = boundsOf(c.firstVertex + q, 4, toScreen), b = shown.boundsOf(d.firstVertex + q, 4, toScreen);
                damage.add(a.x0, a.y0, a.x1, a.y1);
                damage.add(b.x0, b.y0, b.x1, b.y1);
            }
            return;
        }
        markCommand(*this, c);
        markCommand(shown, d);
    };
    // Once everything is marked, further comparing cannot add anything, so both loops stop early.
    for (size_t i = 0; i < prefix && !damage.all(); ++i) pair(mine[i], theirs[i]);
    for (size_t i = 0; i < suffix && !damage.all(); ++i) pair(mine[mine.size() - 1 - i], theirs[theirs.size() - 1 - i]);
}

namespace {

// A convex polygon cut to a rectangle (Sutherland-Hodgman), in place.
void clipToRect(std::vector<Vec2>& poly, const PixelRect& r) {
    std::vector<Vec2> next;
    for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
        // Signed distance to the current edge, zero or positive on the side that is kept.
        auto dist = [&](Vec2 v) {
            switch (edge) {
                case 0: return v.x - float(r.x0);
                case 1: return float(r.x1) - v.x;
                case 2: return v.y - float(r.y0);
                default: return float(r.y1) - v.y;
            }
        };
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
            float dp = dist(p), dq = dist(q);
            if (dp >= 0) next.push_back(p);
            // The edge p-q crosses the border, so the crossing point is added. With dp = -2 and dq
            // = 6 it lies at -2 / -8 = 0.25 of the way. The signs differ, so the divisor cannot be
            // zero.
            if ((dp >= 0) != (dq >= 0)) next.push_back(p + (q - p) * (dp / (dp - dq)));
        }
        poly.swap(next);
    }
}

}  // namespace

float DrawList::motionSince(const DrawList& shown, const AffineTransform& toScreen, const PixelRect& screen,
                            int colourSteps, bool particlesComeAndGo) const {
    // Unlike damageSince, nothing is paired around an insertion: an extra command already means
    // more than motion.
    if (commands_.size() != shown.commands_.size()) return -1;
    auto near = [colourSteps](Color4B a, Color4B b) {
        return std::abs(a.r - b.r) <= colourSteps && std::abs(a.g - b.g) <= colourSteps &&
               std::abs(a.b - b.b) <= colourSteps && std::abs(a.a - b.a) <= colourSteps;
    };
    float most = 0;
    std::vector<Vec2> poly;
    for (size_t k = 0; k < commands_.size(); ++k) {
        const Command &c = commands_[k], &d = shown.commands_[k];
        if (c.kind != d.kind) return -1;
        if (c.kind != Command::Kind::Triangles) {
            if (!(c == d)) return -1;
            continue;
        }
        // Compared field by field rather than with ==, because the vertex and index counts are
        // allowed to differ below.
        if (c.texture != d.texture || c.textureSerial != d.textureSerial || !(c.blend == d.blend)) return -1;
        uint32_t count = c.vertexCount;
        const bool quads = isQuadList(c);
        if (c.vertexCount != d.vertexCount || c.indexCount != d.indexCount) {
            // Particles: one born or gone shows no sooner or later than a frame; the others are
            // compared where they are.
            if (!particlesComeAndGo || !quads || !shown.isQuadList(d)) return -1;
            // Quads are matched by position in the batch: with 12 vertices now and 8 before, the
            // first two quads are compared and the third is ignored.
            count = std::min(c.vertexCount, d.vertexCount);
        } else if (std::memcmp(indices_.data() + c.firstIndex, shown.indices_.data() + d.firstIndex,
                               c.indexCount * sizeof(uint16_t)) != 0) {
            return -1;
        }
        const Vertex* now = vertices_.data() + c.firstVertex;
        const Vertex* was = shown.vertices_.data() + d.firstVertex;
        if (std::memcmp(now, was, count * sizeof(Vertex)) == 0) continue;
        // Texture coordinates must match to the bit, while colours may drift by colourSteps per
        // channel: with 8, a change from 100 to 108 passes and 109 does not.
        for (uint32_t i = 0; i < count; ++i)
            if (std::memcmp(&now[i].uv, &was[i].uv, sizeof(Vec2)) != 0 || !near(now[i].color, was[i].color)) return -1;
        // Anything but a quad list is taken as one block, so the loop below runs once over all its
        // vertices.
        const uint32_t step = quads ? 4 : count;
        for (uint32_t q = 0; q + step <= count; q += step) {
            if (std::memcmp(now + q, was + q, step * sizeof(Vertex)) == 0) continue;
            bool parallelogram = false;
            if (quads) {
                // A quad drawn as a parallelogram moves by an affine map: the farthest any point
                // of its visible part moved is at a corner of that part.
                Vec2 p0 = toScreen.apply(was[q].pos), p1 = toScreen.apply(was[q + 1].pos);
                Vec2 p2 = toScreen.apply(was[q + 2].pos), p3 = toScreen.apply(was[q + 3].pos);
                Vec2 n0 = toScreen.apply(now[q].pos), n1 = toScreen.apply(now[q + 1].pos);
                Vec2 n2 = toScreen.apply(now[q + 2].pos);
                // e and f are the edges from corner 0, and off is how far corner 3 lies from where
                // a parallelogram would put it. Corners (0,0), (10,0), (0,20), (10,20) give off =
                // 0 and det = 200. A det near zero means a flat quad, which could not be divided
                // by below.
                Vec2 e = p1 - p0, f = p2 - p0, off = p1 + f - p3;
                float det = e.x * f.y - e.y * f.x;
                parallelogram = std::fabs(det) > 1e-3f && std::fabs(off.x) < 0.05f && std::fabs(off.y) < 0.05f;
                if (parallelogram) {
                    // Corners go round the outline, 0, 1, 3, 2; in stored order the sides would
                    // cross and the clipping would fail.
                    poly.assign({p0, p1, p3, p2});
                    clipToRect(poly, screen);
                    Vec2 ne = n1 - n0, nf = n2 - n0;
                    for (Vec2 p : poly) {
                        Vec2 r = p - p0;
                        // Solves p - p0 = s * e + t * f, then applies s and t to the new edges to
                        // find where that point went. In the example above, (5,10) gives s = 100 /
                        // 200 and t = 100 / 200, the centre.
                        float s = (r.x * f.y - r.y * f.x) / det, t = (e.x * r.y - e.y * r.x) / det;
                        most = std::max(most, (n0 + ne * s + nf * t - p).length());
                    }
                }
            }
            if (!parallelogram) {
                auto inside = [&](Vec2 p) {
                    return p.x >= float(screen.x0) && p.x <= float(screen.x1) && p.y >= float(screen.y0) &&
                           p.y <= float(screen.y1);
                };
                for (uint32_t i = q; i < q + step; ++i) {
                    Vec2 p = toScreen.apply(was[i].pos), m = toScreen.apply(now[i].pos);
                    // A vertex counts if it is on the screen before or after, so one that enters
                    // or leaves is measured too.
                    if (inside(p) || inside(m)) most = std::max(most, (m - p).length());
                }
            }
        }
    }
    return most;
}

void DrawList::replay(Renderer& renderer, const PixelRect& area, const AffineTransform& toScreen) const {
    auto meets = [&](const Bounds& b) {
        // The one pixel of slack matches the margin FrameDamage::add uses, so geometry that only
        // touches the area through smoothing is still drawn.
        return b.x1 >= float(area.x0) - 1 && b.x0 <= float(area.x1) + 1 && b.y1 >= float(area.y0) - 1 &&
               b.y0 <= float(area.y1) + 1;
    };
    for (const Command& c : commands_) {
        switch (c.kind) {
            case Command::Kind::Triangles: {
                // Only the triangles are skipped. Clip commands are sent regardless, which keeps
                // pushes and pops balanced.
                if (!meets(boundsOf(c.firstVertex, c.vertexCount, toScreen))) break;
                if (c.vertexCount > 4 && isQuadList(c)) {
                    // Of a batch, only the quads that reach the area, in their order.
                    quadVertices_.clear();
                    // The scratch arrays are members changed by a const method, so one list must
                    // not be replayed by area from two threads at once.
                    quadIndices_.clear();
                    for (uint32_t q = 0; q < c.vertexCount; q += 4) {
                        if (!meets(boundsOf(c.firstVertex + q, 4, toScreen))) continue;
                        auto base = uint16_t(quadVertices_.size());
                        quadVertices_.insert(quadVertices_.end(), vertices_.begin() + c.firstVertex + q,
                                             vertices_.begin() + c.firstVertex + q + 4);
                        // Indices are moved from the quad's place in the batch to its place in the
                        // scratch array. If the quad at q = 8 is the first one kept, base is 0 and
                        // index 9 becomes 1.
                        for (uint32_t i = 0; i < 6; ++i)
                            quadIndices_.push_back(uint16_t(indices_[c.firstIndex + q / 4 * 6 + i] - q + base));
                    }
                    if (!quadIndices_.empty())
                        renderer.drawTriangles(c.texture, quadVertices_.data(), int(quadVertices_.size()),
                                               quadIndices_.data(), int(quadIndices_.size()), c.blend);
                    break;
                }
                renderer.drawTriangles(c.texture, vertices_.data() + c.firstVertex, int(c.vertexCount),
                                       indices_.data() + c.firstIndex, int(c.indexCount), c.blend);
                break;
            }
            case Command::Kind::PushClip: renderer.pushClip(c.clip); break;
            case Command::Kind::PopClip: renderer.popClip(); break;
        }
    }
}

// Counts what a full replay sends; a replay limited to an area may make fewer calls.
size_t DrawList::drawCalls() const {
    size_t n = 0;
    for (const Command& c : commands_) n += c.kind == Command::Kind::Triangles;
    return n;
}

}  // namespace eng
