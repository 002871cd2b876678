#include "engine/draw_list.hpp"

#include <cstring>

namespace eng {

namespace {
constexpr uint32_t kMaxBatchVertices = 65535;  // 16-bit indices
}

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
    if (!vertices || !indices || vertexCount <= 0 || indexCount < 3 || uint32_t(vertexCount) > kMaxBatchVertices) return;
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount) return;  // a broken batch draws nothing rather than garbage
    ++recordedDraws_;
    uint64_t serial = texture ? texture->serial : 0;
    Command* last = commands_.empty() ? nullptr : &commands_.back();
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
        last = &commands_.back();
    }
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
                renderer.drawTriangles(c.texture, vertices_.data() + c.firstVertex, int(c.vertexCount),
                                       indices_.data() + c.firstIndex, int(c.indexCount), c.blend);
                break;
            case Command::Kind::PushClip: renderer.pushClip(c.clip); break;
            case Command::Kind::PopClip: renderer.popClip(); break;
        }
    }
}

size_t DrawList::drawCalls() const {
    size_t n = 0;
    for (const Command& c : commands_) n += c.kind == Command::Kind::Triangles;
    return n;
}

}  // namespace eng
