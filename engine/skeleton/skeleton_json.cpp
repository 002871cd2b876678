// The JSON reader of skeleton data (versions 3.8 and 4.x; 3.7 curves are read too).
//
// Version differences the reader bridges:
//  - key values: 4.x rotate keys write "value", 3.x "angle"; 4.x path position and spacing keys
//    write "value", 3.x "position" and "spacing";
//  - mixes: 4.x writes mixRotate, mixX, mixY, mixScaleX, mixScaleY, mixShearY, 3.x rotateMix,
//    translateMix, scaleMix, shearMix (one value for both axes);
//  - curves: 4.x gives Bézier control points in seconds and values, one set of four per channel;
//    3.8 gives one normalised set ("curve": c1, "c2", "c3", "c4"), 3.7 an array of four;
//  - deform keys: 4.x under animations/attachments/skin/slot/attachment/deform, 3.x under
//    animations/deform/skin/slot/attachment; sequence keys (4.1 on) beside 4.x deform keys;
//  - colours: 4.x rgba/rgb/rgba2/rgb2/alpha, 3.x color and twoColor.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/skeleton/skeleton_data.hpp"

namespace eng {

using json = nlohmann::json;

namespace {

// Compared with the text's length in bytes before parsing starts: 64u << 20 is 67,108,864, and a
// text of exactly that length still passes.
constexpr size_t kMaxJsonBytes = 64u << 20;
// Meshes are drawn with 16-bit indices.
constexpr int kMaxMeshVertices = 65535;
// The bone count of a weighted vertex comes from the file and drives a loop, so readVertices
// refuses the attachment when one vertex asks for more than this.
constexpr int kMaxBonesPerVertex = 64;
// Clipping cuts its polygon into triangles every frame (quadratic in its points).
constexpr int kMaxClipVertices = 256;
// An attachment with a longer sequence is kept but loses the sequence, and the loss is counted in
// `unsupported`.
constexpr int kMaxSequenceFrames = 4096;
// Draw-order keys hold a whole order each: at most this many slot entries over all keys.
constexpr size_t kMaxDrawOrderEntries = 4u << 20;

// Numbers that are finite and inside float range; anything else counts as missing.
float num(const json& obj, const char* key, float fallback) {
    // A non-object gives the fallback just like a missing member, so callers can pass an array
    // element unchecked: a bone entry that is a bare number simply has no name and fails in run().
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return fallback;
    // Read as double first, because narrowing a number beyond float range would be undefined. The
    // bound of 1e30 lies far below float's maximum of about 3.4e38, which leaves room for the
    // later multiplication by `scale`.
    double v = it->get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e30) return fallback;
    return static_cast<float>(v);
}

// Goes through num(), so a missing, non-numeric or huge value gives the fallback, and a fraction
// is cut towards zero: 2.9 becomes 2.
int integer(const json& obj, const char* key, int fallback) {
    float v = num(obj, key, float(fallback));
    // Casting a float that int cannot hold is undefined, and num() lets values up to 1e30 through.
    // 2e9 is a round bound just inside the int maximum of 2,147,483,647.
    if (!(v > -2e9f && v < 2e9f)) return fallback;
    return static_cast<int>(v);
}

// Accepts JSON true and false alone; 0, 1 or the string "true" give the fallback.
bool boolean(const json& obj, const char* key, bool fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_boolean()) return fallback;
    return it->get<bool>();
}

// The fallback can itself be a str() call, which is how alternative member names are chained:
// readAttachments takes "path", else "name", else the attachment's own key. The outermost name
// wins.
std::string str(const json& obj, const char* key, const std::string& fallback = "") {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

// Points into the parsed document without copying, so the result lives as long as `root` in
// parseSkeletonJson. A member that is present but null gives a non-null pointer; callers therefore
// test the type as well.
const json* member(const json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// A number array; false when the member is missing, not an array or holds a non-number.
bool numbers(const json& obj, const char* key, std::vector<float>& out) {
    // When this returns false, `out` may still hold the numbers before the bad one, so a caller
    // must not use it then.
    out.clear();
    const json* a = member(obj, key);
    if (!a || !a->is_array()) return false;
    out.reserve(a->size());
    for (const json& v : *a) {
        // One bad element rejects the whole array instead of being skipped: a number's meaning
        // depends on its position, and leaving one out would shift everything behind it.
        if (!v.is_number()) return false;
        double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1e30) return false;
        out.push_back(static_cast<float>(d));
    }
    return true;
}

// "rrggbbaa" or "rrggbb" (alpha 1).
Color4F color(const std::string& hex, Color4F fallback = {1, 1, 1, 1}) {
    if (hex.size() != 8 && hex.size() != 6) return fallback;
    // Alpha starts at 1 and is overwritten by the fourth pair if there is one. "ff8000" runs the
    // loop three times and gives 1, 128/255 (about 0.502), 0 and alpha 1.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        char buf[3] = {hex[2 * i], hex[2 * i + 1], 0};
        char* end = nullptr;
        long v = std::strtol(buf, &end, 16);
        // strtol stops at a character that is not a hex digit, which the first test sees, also for
        // "0x". It would accept a leading space or sign, as in "+f", so the first character is
        // tested separately.
        if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(buf[0]))) return fallback;
        c[i] = float(v) / 255.0f;
    }
    return {c[0], c[1], c[2], c[3]};
}

// Shared by the setup value of a bone and by inherit keys. The caller chooses what an unknown name
// means; both callers here pass Normal.
Inherit inheritFromName(const std::string& t, Inherit fallback) {
    if (t == "normal") return Inherit::Normal;
    if (t == "onlyTranslation") return Inherit::OnlyTranslation;
    if (t == "noRotationOrReflection") return Inherit::NoRotationOrReflection;
    if (t == "noScale") return Inherit::NoScale;
    if (t == "noScaleOrReflection") return Inherit::NoScaleOrReflection;
    return fallback;
}

// "inherit" wins over "transform" when a bone has both. The two boolean flags are looked at when
// neither name gives any text; an unknown name does not fall through to them but counts as Normal.
Inherit inheritFrom(const json& bone) {
    std::string t = str(bone, "inherit", str(bone, "transform", ""));
    if (t.empty()) {
        // Files before 3.5 wrote two flags.
        bool rot = boolean(bone, "inheritRotation", true), scale = boolean(bone, "inheritScale", true);
        // The case with both flags off has to be tested first, because each of the single tests
        // below would match it too.
        if (!rot && !scale) return Inherit::OnlyTranslation;
        if (!rot) return Inherit::NoRotationOrReflection;
        if (!scale) return Inherit::NoScale;
        return Inherit::Normal;
    }
    return inheritFromName(t, Inherit::Normal);
}

// A missing or unknown blend name gives Normal and is not counted in `unsupported`.
SlotBlend blendFrom(const std::string& b) {
    if (b == "additive") return SlotBlend::Additive;
    if (b == "multiply") return SlotBlend::Multiply;
    if (b == "screen") return SlotBlend::Screen;
    return SlotBlend::Normal;
}

// Returns the position of the name in the table, which must stay in the order of the SequenceMode
// enumerators: "pingpong" is found at 3, the value of SequenceMode::Pingpong. A new mode needs an
// entry in both places and a higher loop bound. Unknown names give 0, Hold.
int sequenceModeFrom(const std::string& m) {
    static const char* names[] = {"hold", "once", "loop", "pingpong", "onceReverse", "loopReverse", "pingpongReverse"};
    for (int i = 0; i < 7; ++i)
        if (m == names[i]) return i;
    return 0;
}

// Fills one SkeletonData from one JSON document, driven by run(). The methods turn names into
// indices by searching what `d` already holds, so each section has to be read after the sections
// it refers to. The members below are state of a single file; a Parser is not meant for a second
// document.
struct Parser {
    // The caller's object, filled in place: while run() is working, and after it fails, it is
    // partly filled. parseSkeletonJson resets it on failure.
    SkeletonData& d;
    // Applied to lengths, positions and vertex offsets. Angles, scale factors, mixes, bone weights
    // and texture coordinates are left as written.
    float scale;
    // The reason of the last fail(), read by parseSkeletonJson once run() has returned false.
    std::string error;

    Parser(SkeletonData& data, float s) : d(data), scale(s) {}

    // Linked meshes wait until every skin is read: their parent may come later.
    struct PendingLink {
        std::string skin;  // the skin that holds the linked mesh
        // Index into d.slots. The parent mesh is looked up under this same slot, in the parent
        // skin.
        int slot;
        Attachment own;  // its name, picture, colour, size and sequence
        std::string parentSkin;
        std::string parent;
        // Decides in resolveLinks whether the mesh takes over the parent's timelineId or gets its
        // own.
        bool inheritTimelines;
    };
    // Filled by readAttachments while the skins are read and emptied by resolveLinks at the end of
    // readSkins.
    std::vector<PendingLink> links;
    // A running total over every animation of the file, not per animation, since the limit is on
    // the memory of the whole result.
    size_t drawOrderEntries = 0;

    // Returns false so that run() can leave with `return fail(...)`. Used for faults that make the
    // whole file unusable; smaller ones go to unsupported() and reading goes on.
    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }
    // The text is the map key under which occurrences add up, so the same kind of finding has to
    // use the same wording each time.
    void unsupported(const std::string& what) { ++d.unsupported[what]; }

    // --- attachments ---------------------------------------------------------------------------------

    // Reads `vertices` for `count` vertices: x, y pairs, or the weighted form (see Attachment).
    bool readVertices(const json& a, Attachment& att, int count) {
        std::vector<float> v;
        // `count` can come straight from the file, so its sign is checked before it is converted
        // to size_t below, where -1 would turn into a huge number. The upper limit also keeps mesh
        // vertex numbers within 16 bits.
        if (!numbers(a, "vertices", v) || count < 0 || count > kMaxMeshVertices) return false;
        att.vertexCount = count;
        // Exactly two numbers per vertex mark the unweighted form: 4 vertices with 8 numbers. A
        // weighted vertex on one bone already takes five (bone count, bone, x, y, weight). In this
        // branch `bones` stays empty, which is what weighted() tests.
        if (v.size() == size_t(count) * 2) {
            att.vertices.resize(v.size());
            for (size_t i = 0; i < v.size(); ++i) att.vertices[i] = v[i] * scale;
            return true;
        }
        size_t i = 0;
        for (int vert = 0; vert < count; ++vert) {
            if (i >= v.size()) return false;
            float n = v[i++];
            // The bone count arrives as a float, so it must be in range and whole before it is
            // used as a loop bound.
            if (!(n >= 0 && n <= kMaxBonesPerVertex) || n != std::floor(n)) return false;
            // Splits the mixed numbers into the two arrays of Attachment. At scale 1, the vertex
            // 2, 0, 10, 0, 0.5, 1, -4, 0, 0.5 appends 2, 0, 1 to `bones` and 10, 0, 0.5, -4, 0,
            // 0.5 to `vertices`.
            att.bones.push_back(int(n));
            for (int j = 0; j < int(n); ++j) {
                if (i + 4 > v.size()) return false;
                float bone = v[i];
                // Compared with the bones read so far, so run() must have finished the bone list
                // before it reads skins. An index that passes can be used on d.bones without a
                // further check.
                if (!(bone >= 0 && bone < float(d.bones.size())) || bone != std::floor(bone)) return false;
                att.bones.push_back(int(bone));
                att.vertices.push_back(v[i + 1] * scale);
                att.vertices.push_back(v[i + 2] * scale);
                // The weight is a share and not a length, so it is not multiplied by `scale`.
                att.vertices.push_back(v[i + 3]);
                i += 4;
            }
        }
        // Numbers left over mean that the vertex count and the data disagree; the attachment is
        // then treated as malformed just as if numbers were missing.
        return i == v.size();
    }

    // Leaves att.sequence empty when the member is missing, when the count is zero or negative,
    // and when there are too many frames. None of these rejects the attachment.
    void readSequence(const json& a, Attachment& att) {
        const json* s = member(a, "sequence");
        if (!s || !s->is_object()) return;
        AttachmentSequence seq;
        seq.count = integer(*s, "count", 0);
        if (seq.count > kMaxSequenceFrames) {
            unsupported("sequence of more than " + std::to_string(kMaxSequenceFrames) + " frames");
            return;
        }
        seq.start = integer(*s, "start", 1);
        // Bounds the zero padding of frame names, so a large number in the file cannot ask for
        // very long names.
        seq.digits = std::clamp(integer(*s, "digits", 0), 0, 16);
        seq.setupIndex = integer(*s, "setup", 0);
        if (seq.count > 0) att.sequence = seq;
    }

    bool readMeshGeometry(const json& a, Attachment& att) {
        std::vector<float> uvs, tris;
        // The vertex count of a mesh is taken from its texture coordinates, two numbers each: 8
        // numbers make 4 vertices. An odd count or a missing array makes the mesh malformed.
        if (!numbers(a, "uvs", uvs) || uvs.size() % 2 != 0 || !numbers(a, "triangles", tris)) return false;
        int count = int(uvs.size() / 2);
        // Comes before the triangles because it refuses counts above kMaxMeshVertices; after it,
        // an index below `count` fits the uint16_t cast below.
        if (!readVertices(a, att, count)) return false;
        att.uvs = std::move(uvs);
        // One or two indices left at the end do not make a triangle and are ignored.
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            bool ok = true;
            for (size_t k = 0; k < 3; ++k) ok = ok && tris[i + k] >= 0 && tris[i + k] < float(count);
            if (!ok) continue;  // a triangle outside the mesh is left out
            for (size_t k = 0; k < 3; ++k) att.triangles.push_back(static_cast<uint16_t>(tris[i + k]));
        }
        // The outline consists of the first `hull` vertices, so the value is held between 0 and
        // the vertex count; code that walks the outline then stays inside the mesh.
        att.hull = std::clamp(integer(a, "hull", 0), 0, count);
        return true;
    }

    // Stores each readable attachment in `skin` under its slot and name, and queues linked meshes
    // for resolveLinks. Slots have to be loaded already; entries under an unknown slot are passed
    // over without being counted. Attachments that cannot be used are counted and left out, and
    // the rest of the skin is still read.
    void readAttachments(const json& slots, Skin& skin) {
        if (!slots.is_object()) return;
        for (auto& [slotName, atts] : slots.items()) {
            int slot = d.findSlot(slotName);
            if (slot < 0 || !atts.is_object()) continue;
            for (auto& [attName, a] : atts.items()) {
                if (!a.is_object()) continue;
                std::string type = str(a, "type", "region");
                Attachment att;
                att.name = attName;
                att.color = color(str(a, "color"));
                bool ok = true;
                if (type == "region") {
                    att.type = AttachmentType::Region;
                    att.path = str(a, "path", str(a, "name", attName));
                    att.x = num(a, "x", 0) * scale;
                    att.y = num(a, "y", 0) * scale;
                    att.rotation = num(a, "rotation", 0);
                    att.scaleX = num(a, "scaleX", 1);
                    att.scaleY = num(a, "scaleY", 1);
                    att.width = num(a, "width", 32) * scale;
                    att.height = num(a, "height", 32) * scale;
                    readSequence(a, att);
                } else if (type == "mesh") {
                    att.type = AttachmentType::Mesh;
                    att.path = str(a, "path", str(a, "name", attName));
                    att.width = num(a, "width", 0) * scale;
                    att.height = num(a, "height", 0) * scale;
                    readSequence(a, att);
                    ok = readMeshGeometry(a, att);
                    if (!ok) unsupported("malformed mesh");
                } else if (type == "linkedmesh") {
                    att.type = AttachmentType::Mesh;
                    att.path = str(a, "path", str(a, "name", attName));
                    att.width = num(a, "width", 0) * scale;
                    att.height = num(a, "height", 0) * scale;
                    readSequence(a, att);
                    std::string parent = str(a, "parent");
                    if (parent.empty()) {
                        unsupported("linked mesh without a parent");
                        continue;
                    }
                    // 4.x writes "timelines", 3.x "deform": does it follow the parent's keys?
                    bool inherit = boolean(a, "timelines", boolean(a, "deform", true));
                    // No id is assigned yet: the mesh may turn out to have no parent, and ids are
                    // given to stored attachments alone. The parent is looked for in the skin
                    // named "default" when the file names none.
                    links.push_back({skin.name, slot, std::move(att), str(a, "skin", "default"), parent, inherit});
                } else if (type == "boundingbox" || type == "clipping" || type == "path") {
                    att.type = type == "boundingbox" ? AttachmentType::BoundingBox
                               : type == "clipping"  ? AttachmentType::Clipping
                                                     : AttachmentType::Path;
                    // These types state their vertex count themselves, whereas a mesh derives it
                    // from its uvs. A missing count is 0, which together with vertex numbers fails
                    // as malformed.
                    ok = readVertices(a, att, integer(a, "vertexCount", 0));
                    if (ok && att.type == AttachmentType::Clipping && att.vertexCount > kMaxClipVertices) {
                        unsupported("clipping polygon of more than " + std::to_string(kMaxClipVertices) + " points");
                        continue;
                    }
                    if (att.type == AttachmentType::Clipping) {
                        std::string end = str(a, "end");
                        // Slots are complete before skins are read, so the clip may end at a slot
                        // further on in the draw order.
                        att.endSlot = end.empty() ? -1 : d.findSlot(end);
                    }
                    if (att.type == AttachmentType::Path) {
                        att.closed = boolean(a, "closed", false);
                        att.constantSpeed = boolean(a, "constantSpeed", true);
                    }
                    if (!ok) unsupported("malformed " + type);
                } else if (type == "point") {
                    att.type = AttachmentType::Point;
                    att.x = num(a, "x", 0) * scale;
                    att.y = num(a, "y", 0) * scale;
                    att.rotation = num(a, "rotation", 0);
                } else {
                    unsupported("attachment type \"" + type + "\"");
                    continue;
                }
                // A rejected attachment leaves before the counter below moves, so ids stay without
                // gaps from 0 to attachmentCount - 1.
                if (!ok) continue;
                att.id = d.attachmentCount++;
                // An attachment read directly follows its own keys; a linked mesh gets its
                // timelineId in resolveLinks.
                att.timelineId = att.id;
                // The map key uses the name under which the file lists the attachment. The "name"
                // member, if given, ends up in `path` when there is no "path", and does not change
                // how the attachment is found.
                skin.attachments[{slot, attName}] = std::move(att);
            }
        }
    }

    // Each round gives geometry to the linked meshes whose parent is already stored and keeps the
    // others for the next round. Needs every skin to be in d.skins. Stored linked meshes get ids
    // after those of the attachments read directly.
    void resolveLinks() {
        // A linked mesh may name another linked mesh as its parent: resolve in rounds.
        while (!links.empty()) {
            std::vector<PendingLink> waiting;
            for (PendingLink& l : links) {
                Skin* skin = findSkin(l.skin);
                Skin* parentSkin = findSkin(l.parentSkin);
                const Attachment* parent = parentSkin ? parentSkin->find(l.slot, l.parent) : nullptr;
                if (!skin) continue;
                // The parent may still be waiting itself, so being absent is not yet an error. An
                // attachment of that name that is not a mesh cannot serve as parent either, and
                // the link then waits until the rounds end.
                if (!parent || parent->type != AttachmentType::Mesh) {
                    waiting.push_back(std::move(l));
                    continue;
                }
                Attachment att = *parent;  // the parent's geometry, with the linked mesh's own look
                att.name = l.own.name;
                att.path = l.own.path;
                att.color = l.own.color;
                att.width = l.own.width;
                att.height = l.own.height;
                att.sequence = l.own.sequence;
                att.id = d.attachmentCount++;
                // Takes the parent's timelineId and not its id, so chains lead back to the first
                // mesh. If mesh A has id 4, B inherits from A and C inherits from B, then both B
                // and C get timelineId 4, and the keys stored for A move all three.
                att.timelineId = l.inheritTimelines ? parent->timelineId : att.id;
                skin->attachments[{l.slot, att.name}] = std::move(att);
            }
            // Ends the loop for parents that do not exist and for circles: if A names B and B
            // names A, both wait, the sizes are equal and the loop stops. Any round that goes on
            // has shortened the list, so the loop cannot run forever.
            if (waiting.size() == links.size()) break;  // nothing more resolves
            links = std::move(waiting);
        }
        // Just the number of entries matters here: their contents have already been moved into
        // `waiting`.
        for (size_t i = 0; i < links.size(); ++i) unsupported("linked mesh whose parent mesh is missing");
        links.clear();
    }

    // Gives a pointer that can be written through, or null. It points into d.skins and becomes
    // invalid when that vector grows, so it must not be kept across readSkin.
    Skin* findSkin(const std::string& name) {
        for (auto& s : d.skins)
            if (s.name == name) return &s;
        return nullptr;
    }

    // Appends the index of each name that `find` knows. Names that are unknown and entries that
    // are not strings are skipped, so the lists hold usable indices. `find` has to return a
    // negative number for "not found".
    void readNames(const json& skin, const char* key, std::vector<int>& out, auto find) {
        const json* a = member(skin, key);
        if (!a || !a->is_array()) return;
        for (const json& n : *a)
            if (n.is_string())
                if (int i = find(n.get<std::string>()); i >= 0) out.push_back(i);
    }

    // Index of the first element with this name, or -1. Serves the three constraint lists, whose
    // element types differ but all have a `name`.
    template <class C>
    static int findNamed(const std::vector<C>& v, const std::string& name) {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i].name == name) return int(i);
        return -1;
    }

    // `attachments` may be null for a skin without pictures, and `lists` is null for the older
    // form, which has no bone and constraint lists. The skin is built aside and moved into d.skins
    // at the end.
    void readSkin(const json* attachments, Skin skin, const json* lists) {
        // Checked before anything is read, so a repeated skin uses up no attachment ids and queues
        // no linked meshes that would land in the first skin of that name.
        if (findSkin(skin.name)) return;  // a second skin of the same name is left out
        if (lists) {
            readNames(*lists, "bones", skin.bones, [&](const std::string& n) { return d.findBone(n); });
            readNames(*lists, "ik", skin.ikConstraints, [&](const std::string& n) { return findNamed(d.ikConstraints, n); });
            readNames(*lists, "transform", skin.transformConstraints,
                      [&](const std::string& n) { return findNamed(d.transformConstraints, n); });
            readNames(*lists, "path", skin.pathConstraints,
                      [&](const std::string& n) { return findNamed(d.pathConstraints, n); });
            if (const json* p = member(*lists, "physics"); p && p->is_array() && !p->empty())
                unsupported("physics constraint in a skin");
        }
        if (attachments) readAttachments(*attachments, skin);
        d.skins.push_back(std::move(skin));
    }

    // Accepts both shapes of the "skins" member and brings each entry to readSkin. The linked
    // meshes are resolved once, after the last skin, when every possible parent skin is known.
    void readSkins(const json& skins) {
        if (skins.is_array()) {  // 3.8 and later
            for (const json& s : skins) {
                Skin skin;
                skin.name = str(s, "name");
                // Skins are looked up by name, by linked meshes and deform keys alike, so one
                // without a name could not be referred to.
                if (skin.name.empty()) continue;
                readSkin(member(s, "attachments"), std::move(skin), &s);
            }
        } else if (skins.is_object()) {  // older files: name -> slots
            for (auto& [name, slots] : skins.items()) {
                Skin skin;
                skin.name = name;
                readSkin(&slots, std::move(skin), nullptr);
            }
        }
        resolveLinks();
    }

    // --- constraints ---------------------------------------------------------------------------------

    // The fields every constraint has; false when its bones are missing or unknown.
    bool readConstraint(const json& c, ConstraintData& out) {
        // When this returns false, `out` is partly filled; the callers drop the constraint instead
        // of storing it.
        out.name = str(c, "name");
        out.order = integer(c, "order", 0);
        out.skinRequired = boolean(c, "skin", false);
        const json* b = member(c, "bones");
        if (!b || !b->is_array() || b->empty()) return false;
        for (const json& n : *b) {
            int i = n.is_string() ? d.findBone(n.get<std::string>()) : -1;
            // One unknown bone rejects the whole constraint. Skipping it would shift the others,
            // and for IK the position tells the parent from the child.
            if (i < 0) return false;
            out.bones.push_back(i);
        }
        return true;
    }

    // Needs bones and slots, and has to run before skins and animations, which refer to
    // constraints by name. Malformed constraints are counted and left out, so an index into one of
    // the lists is the position among the accepted constraints, not the position in the file.
    void readConstraints(const json& root) {
        if (const json* iks = member(root, "ik"); iks && iks->is_array()) {
            for (const json& c : *iks) {
                IkConstraintData ik;
                ik.target = d.findBone(str(c, "target"));
                // IK is supported for one bone or for a parent with its child, so a longer list is
                // refused along with a missing target or unknown bones.
                if (!readConstraint(c, ik) || ik.bones.size() > 2 || ik.target < 0) {
                    unsupported("malformed IK constraint");
                    continue;
                }
                ik.mix = num(c, "mix", 1);
                // Softness is a distance and shrinks or grows with the skeleton; the mix above it
                // is a share.
                ik.softness = num(c, "softness", 0) * scale;
                // The editor writes bendPositive only when it is false.
                ik.bendDirection = boolean(c, "bendPositive", true) ? 1 : -1;
                ik.compress = boolean(c, "compress", false);
                ik.stretch = boolean(c, "stretch", false);
                ik.uniform = boolean(c, "uniform", false);
                d.ikConstraints.push_back(std::move(ik));
            }
        }
        if (const json* ts = member(root, "transform"); ts && ts->is_array()) {
            for (const json& c : *ts) {
                TransformConstraintData t;
                t.target = d.findBone(str(c, "target"));
                if (!readConstraint(c, t) || t.target < 0) {
                    unsupported("malformed transform constraint");
                    continue;
                }
                t.offsetRotation = num(c, "rotation", 0);
                t.offsetX = num(c, "x", 0) * scale;
                t.offsetY = num(c, "y", 0) * scale;
                t.offsetScaleX = num(c, "scaleX", 0);
                t.offsetScaleY = num(c, "scaleY", 0);
                t.offsetShearY = num(c, "shearY", 0);
                // A mix that the file leaves out means full effect, hence the defaults of 1.
                t.mix = transformMixes(c, {1, 1, 1, 1, 1, 1});
                t.local = boolean(c, "local", false);
                t.relative = boolean(c, "relative", false);
                d.transformConstraints.push_back(std::move(t));
            }
        }
        if (const json* ps = member(root, "path"); ps && ps->is_array()) {
            for (const json& c : *ps) {
                PathConstraintData p;
                // The target is a slot here, not a bone as in the other two constraint types,
                // because the path is an attachment and hangs on a slot.
                p.targetSlot = d.findSlot(str(c, "target"));
                if (!readConstraint(c, p) || p.targetSlot < 0) {
                    unsupported("malformed path constraint");
                    continue;
                }
                std::string pm = str(c, "positionMode", "percent"), sm = str(c, "spacingMode", "length"),
                            rm = str(c, "rotateMode", "tangent");
                p.positionMode = pm == "fixed" ? PathPositionMode::Fixed : PathPositionMode::Percent;
                p.spacingMode = sm == "fixed"          ? PathSpacingMode::Fixed
                                : sm == "percent"      ? PathSpacingMode::Percent
                                : sm == "proportional" ? PathSpacingMode::Proportional
                                                       : PathSpacingMode::Length;
                p.rotateMode = rm == "chain"        ? PathRotateMode::Chain
                               : rm == "chainScale" ? PathRotateMode::ChainScale
                                                    : PathRotateMode::Tangent;
                p.offsetRotation = num(c, "rotation", 0);
                // Scaled when the position is a length along the path, not when it is a share of
                // it. With a scale of 0.5, a fixed position of 200 becomes 100, while a percent
                // position of 0.25 stays 0.25. The mode therefore has to be known first.
                p.position = num(c, "position", 0) * (p.positionMode == PathPositionMode::Fixed ? scale : 1);
                // The same rule for spacing: Length and Fixed count in units of length and are
                // scaled, Percent and Proportional are not. readConstraintTimelines repeats this
                // choice for spacing keys, and the two must agree.
                bool spacingInLength = p.spacingMode == PathSpacingMode::Length || p.spacingMode == PathSpacingMode::Fixed;
                p.spacing = num(c, "spacing", 0) * (spacingInLength ? scale : 1);
                auto m = pathMixes(c, {1, 1, 1});
                p.mixRotate = m[0], p.mixX = m[1], p.mixY = m[2];
                d.pathConstraints.push_back(std::move(p));
            }
        }
        if (const json* ph = member(root, "physics"); ph && ph->is_array())
            for (size_t i = 0; i < ph->size(); ++i) unsupported("physics constraint");
    }

    // Transform mixes of a constraint or key in either version's names; `def` fills what is missing.
    static std::array<float, 6> transformMixes(const json& c, std::array<float, 6> def) {
        // The inner num() supplies the fallback of the outer one, so the 4.x name wins, then the
        // 3.x name, then `def`.
        std::array<float, 6> m;
        m[0] = num(c, "mixRotate", num(c, "rotateMix", def[0]));
        m[1] = num(c, "mixX", num(c, "translateMix", def[1]));
        // When y is missing it follows x, if x is written. {"mixX": 0.5} gives 0.5 for both axes,
        // {"translateMix": 0.3} gives 0.3 for both, and with none of the names y takes def[2].
        // Relies on m[1] being set just before.
        m[2] = num(c, "mixY", num(c, "translateMix", member(c, "mixX") ? m[1] : def[2]));
        m[3] = num(c, "mixScaleX", num(c, "scaleMix", def[3]));
        m[4] = num(c, "mixScaleY", num(c, "scaleMix", member(c, "mixScaleX") ? m[3] : def[4]));
        m[5] = num(c, "mixShearY", num(c, "shearMix", def[5]));
        return m;
    }

    // The path counterpart of transformMixes, in the order rotate, x, y and with the same rule
    // that a missing mixY follows a written mixX.
    static std::array<float, 3> pathMixes(const json& c, std::array<float, 3> def) {
        std::array<float, 3> m;
        m[0] = num(c, "mixRotate", num(c, "rotateMix", def[0]));
        m[1] = num(c, "mixX", num(c, "translateMix", def[1]));
        m[2] = num(c, "mixY", num(c, "translateMix", member(c, "mixX") ? m[1] : def[2]));
        return m;
    }

    // --- animations ----------------------------------------------------------------------------------

    // Control points of one key's curve. 4.x files give them in seconds and values (one set of
    // four numbers per channel); 3.x files give one normalised set (0..1 of the way to the next
    // key) for every channel, converted once the next key is known.
    struct PendingCurve {
        // True when `n` (x1, y1, x2, y2) still has to be stretched between this key and the next
        // one. False when the control points are already in the key's `bezier`, or when there is
        // no Bézier curve.
        bool normalised = false;
        std::array<float, 4> n{};
    };

    // Sets the curve type of `k` and puts control points either into k.bezier (4.x) or into
    // `pending` (3.x), where finishCurves picks them up. A missing or unreadable curve leaves the
    // type as it was, so an ordinary key stays linear.
    void readCurve(const json& key, Keyframe& k, int channels, PendingCurve& pending) {
        const json* c = member(key, "curve");
        if (!c) return;
        if (c->is_string()) {
            if (c->get<std::string>() == "stepped") k.curve = CurveType::Stepped;
            return;
        }
        if (c->is_number()) {  // 3.8: curve, c2, c3, c4
            k.curve = CurveType::Bezier;
            pending.normalised = true;
            double v = c->get<double>();
            // With nothing but "curve": 0.25 in the key, the points are (0.25, 0) and (1, 1): a
            // missing c2 counts as 0, a missing c3 or c4 as 1.
            pending.n = {std::isfinite(v) ? float(v) : 0.0f, num(key, "c2", 0), num(key, "c3", 1), num(key, "c4", 1)};
            return;
        }
        if (!c->is_array()) return;
        // Element `i` as a finite number, or `fb` when it is absent or not a number; one bad
        // element thus does not discard the curve.
        auto at = [&](size_t i, float fb) {
            if (i >= c->size() || !(*c)[i].is_number()) return fb;
            double v = (*c)[i].get<double>();
            return std::isfinite(v) && std::fabs(v) < 1e30 ? float(v) : fb;
        };
        // An array means normalised numbers in 3.x and seconds and values in 4.x. Nothing in the
        // array itself tells them apart, so run() must have set the version before any animation
        // is read.
        if (d.majorVersion < 4) {  // 3.7 and before: [cx1, cy1, cx2, cy2], normalised
            if (c->size() < 4) return;
            k.curve = CurveType::Bezier;
            pending.normalised = true;
            pending.n = {at(0, 0), at(1, 0), at(2, 1), at(3, 1)};
            return;
        }
        if (c->size() < 4) return;
        k.curve = CurveType::Bezier;
        for (int ch = 0; ch < channels; ++ch) {
            // Channel ch owns the numbers from 4 * ch on: in a translate key with eight numbers, y
            // uses 4 to 7. With just four numbers, y would start at 4 and run past the end, so it
            // goes back to 0 and shares the set of x.
            size_t b = size_t(ch) * 4;
            if (b + 3 >= c->size()) b = 0;  // fewer sets than channels: reuse the first
            k.bezier[ch] = {at(b, 0), at(b + 1, 0), at(b + 2, 0), at(b + 3, 0)};
        }
    }

    // Fills absolute control points for keys whose curve came normalised; checks the others.
    // Deform keys blend from 0 (this key) to 1 (the next), whatever their vertices.
    static void finishCurves(Timeline& t, std::vector<PendingCurve>& pending) {
        // A deform key has no single value to aim at, just an array of offsets. Its curve
        // therefore describes the share of the way, and the key's `values` are not used.
        bool fraction = t.kind == TimelineKind::Deform;
        for (size_t i = 0; i < t.keys.size(); ++i) {
            Keyframe& k = t.keys[i];
            if (k.curve != CurveType::Bezier) continue;
            // A curve shapes the way to the next key, and the last key has none, so there is
            // nothing to convert it against.
            if (i + 1 >= t.keys.size()) {
                k.curve = CurveType::Linear;
                continue;
            }
            const Keyframe& next = t.keys[i + 1];
            float t0 = k.time, t1 = next.time;
            for (int ch = 0; ch < t.channels; ++ch) {
                auto& b = k.bezier[ch];
                if (pending[i].normalised) {
                    // From a key at 1 s with value 10 to one at 2 s with value 30, the normalised
                    // points 0.25, 0, 0.75, 1 become 1.25 s, 10, 1.75 s, 30. For deform keys the
                    // values would run from 0 to 1 instead.
                    float v0 = fraction ? 0 : k.values[ch], v1 = fraction ? 1 : next.values[ch];
                    const auto& n = pending[i].n;
                    b = {t0 + n[0] * (t1 - t0), v0 + n[1] * (v1 - v0), t0 + n[2] * (t1 - t0), v0 + n[3] * (v1 - v0)};
                }
                // Control times outside the segment would make the curve turn back in time.
                b[0] = std::clamp(b[0], t0, t1);
                b[2] = std::clamp(b[2], t0, t1);
            }
        }
    }

    // Sorts the keys, unwinds 3.x rotations, converts the curves and extends the animation's
    // duration, in this order. `pending` must have one entry per key, at the same index. Returns
    // false for a timeline without keys, which the caller then does not store.
    bool finishTimeline(Timeline& t, std::vector<PendingCurve>& pending, SkeletonAnimationData& anim) {
        if (t.keys.empty()) return false;
        // Keys must run forward in time; a file that goes back is sorted (stable) instead.
        std::vector<size_t> order(t.keys.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return t.keys[a].time < t.keys[b].time; });
        std::vector<Keyframe> keys;
        // The pending curves are reordered together with the keys, because finishCurves pairs the
        // two by index.
        std::vector<PendingCurve> pend;
        for (size_t i : order) {
            keys.push_back(std::move(t.keys[i]));
            pend.push_back(pending[i]);
        }
        t.keys = std::move(keys);
        if (t.kind == TimelineKind::Rotate && d.majorVersion < 4) {
            // 3.x files turn the short way from key to key: unwind the angles into a continuous run
            // (the same turn, plus whole circles) so that plain interpolation does the same.
            for (size_t i = 1; i < t.keys.size(); ++i) {
                // Compares with the previous key after that one has been unwound, so turns add up
                // along the timeline. From 170 to -170 the difference is -340, its remainder by
                // 360 is 20, and the second key becomes 190: a turn of 20 degrees forward instead
                // of 340 back.
                float prev = t.keys[i - 1].values[0];
                t.keys[i].values[0] = prev + std::remainder(t.keys[i].values[0] - prev, 360.0f);
            }
        }
        // Has to come after sorting and unwinding: normalised curves are stretched between the
        // values of neighbouring keys, and with the raw angles they would aim at the wrong end
        // value.
        finishCurves(t, pend);
        anim.duration = std::max(anim.duration, t.keys.back().time);
        return true;
    }

    // Reads the keys of one timeline: `fill` sets a key's values from its JSON; `units` scale the
    // 4.x control-point values of each channel (positions are scaled, mixes are not).
    template <class Fill>
    void readKeys(const json& keys, Timeline t, SkeletonAnimationData& anim, std::array<float, kMaxChannels> units,
                  Fill fill) {
        // A member that is not an array adds no timeline. Below, entries that are not objects or
        // that `fill` refuses are skipped; a key and its pending curve are pushed together, which
        // keeps the two lists parallel.
        if (!keys.is_array()) return;
        std::vector<PendingCurve> pending;
        for (const json& key : keys) {
            if (!key.is_object()) continue;
            Keyframe k;
            // A key without a time is at 0, and negative times are raised to 0, so no key lies
            // before the start of the animation.
            k.time = std::max(0.0f, num(key, "time", 0));
            if (!fill(key, k)) continue;
            PendingCurve pc;
            // Runs after `fill`, so a curve written in the key has the last word over a type that
            // `fill` has set.
            readCurve(key, k, t.channels, pc);
            // `fill` has already scaled the key's values, so 4.x control values must follow: at
            // scale 0.5 a translate value of 100 is stored as 50 and a control value of 80 as 40.
            // The times at indices 0 and 2 stay in seconds. Normalised curves are left out,
            // because finishCurves derives them from the scaled values.
            if (!pc.normalised && k.curve == CurveType::Bezier)
                for (int ch = 0; ch < t.channels; ++ch) {
                    k.bezier[ch][1] *= units[ch];
                    k.bezier[ch][3] *= units[ch];
                }
            t.keys.push_back(std::move(k));
            pending.push_back(pc);
        }
        // `t` is this method's own copy, so it can be moved away; the caller's Timeline keeps its
        // settings and an empty key list.
        if (finishTimeline(t, pending, anim)) anim.timelines.push_back(std::move(t));
    }

    // The neutral units, for timelines whose control values need no scaling; callers overwrite
    // single channels where lengths are involved.
    static std::array<float, kMaxChannels> ones() {
        std::array<float, kMaxChannels> u;
        u.fill(1);
        return u;
    }

    // Handles every kind of bone key. The kind decides the number of channels, the value a missing
    // axis gets and whether `scale` applies.
    void readBoneTimeline(const json& keys, TimelineKind kind, int bone, SkeletonAnimationData& anim) {
        Timeline t;
        t.kind = kind;
        t.target = bone;
        bool two = kind == TimelineKind::Translate || kind == TimelineKind::Scale || kind == TimelineKind::Shear;
        t.channels = two ? 2 : 1;
        bool isScale = kind == TimelineKind::Scale || kind == TimelineKind::ScaleX || kind == TimelineKind::ScaleY;
        bool isTranslate =
            kind == TimelineKind::Translate || kind == TimelineKind::TranslateX || kind == TimelineKind::TranslateY;
        // What a missing value means: a factor of 1 for scale keys, no change for the others.
        // {"x": 2} in a scale key gives 2 and 1, in a translate key 2 and 0 (at scale 1).
        float def = isScale ? 1.0f : 0.0f;
        float unit = isTranslate ? scale : 1.0f;
        auto units = ones();
        // Both axes share one unit. Kinds with a single channel read units[0] alone.
        units[0] = units[1] = unit;
        if (kind == TimelineKind::InheritKey) {
            readKeys(keys, t, anim, units, [&](const json& key, Keyframe& k) {
                // A mode cannot be blended with the next one, so it goes into `flags` as the
                // enumerator's number, and the key is stepped.
                k.flags = int(inheritFromName(str(key, "inherit", "normal"), Inherit::Normal));
                k.curve = CurveType::Stepped;
                return true;
            });
            return;
        }
        readKeys(keys, t, anim, units, [&](const json& key, Keyframe& k) {
            if (kind == TimelineKind::Rotate) {
                // "value" wins over "angle", so both versions are read without asking for the
                // version number.
                k.values[0] = num(key, "value", num(key, "angle", 0));
            } else if (two) {
                k.values[0] = num(key, "x", def) * unit;
                k.values[1] = num(key, "y", def) * unit;
            } else {
                k.values[0] = num(key, "value", def) * unit;
            }
            return true;
        });
    }

    // Turns the attachment and colour keys of each slot into timelines. Unknown slots are passed
    // over; unknown key types are counted by name.
    void readSlotTimelines(const json& slots, SkeletonAnimationData& anim) {
        if (!slots.is_object()) return;
        for (auto& [slotName, timelines] : slots.items()) {
            int slot = d.findSlot(slotName);
            if (slot < 0 || !timelines.is_object()) continue;
            for (auto& [type, keys] : timelines.items()) {
                Timeline t;
                t.target = slot;
                if (type == "attachment") {
                    t.kind = TimelineKind::Attachment;
                    readKeys(keys, t, anim, ones(), [&](const json& key, Keyframe& k) {
                        const json* n = member(key, "name");
                        // A null or missing name leaves the optional empty, which means that the
                        // slot shows nothing from this key on. An empty string in the file is kept
                        // as a name.
                        if (n && n->is_string()) k.attachment = n->get<std::string>();
                        k.curve = CurveType::Stepped;
                        return true;
                    });
                } else if (type == "color" || type == "rgba" || type == "rgb" || type == "alpha") {
                    // "color" and "rgba" are the 3.x and 4.x names of the same four channels and
                    // end up as one kind, so later code does not see the difference.
                    bool rgb = type == "rgb";
                    t.kind = type == "alpha" ? TimelineKind::Alpha : rgb ? TimelineKind::Rgb : TimelineKind::Color;
                    t.channels = type == "alpha" ? 1 : rgb ? 3 : 4;
                    readKeys(keys, t, anim, ones(), [&](const json& key, Keyframe& k) {
                        if (t.kind == TimelineKind::Alpha) {
                            k.values[0] = num(key, "value", 1);
                        } else {
                            Color4F c = color(str(key, "color", "ffffffff"));
                            // An rgb key also gets a fourth value here, but its timeline has 3
                            // channels, so the curve code works on red, green and blue alone.
                            k.values = {c.r, c.g, c.b, c.a};
                        }
                        return true;
                    });
                } else if (type == "twoColor" || type == "rgba2" || type == "rgb2") {
                    bool rgb = type == "rgb2";
                    t.kind = rgb ? TimelineKind::Rgb2 : TimelineKind::Rgba2;
                    t.channels = rgb ? 6 : 7;
                    readKeys(keys, t, anim, ones(), [&](const json& key, Keyframe& k) {
                        Color4F light = color(str(key, "light", "ffffffff"));
                        // Needs its own fallback: color() would otherwise turn unreadable text
                        // into white, which as a dark colour would tint the picture's black parts
                        // white.
                        Color4F dark = color(str(key, "dark", "000000"), {0, 0, 0, 1});
                        // The dark colour starts at index 3 in Rgb2 and at index 4 in Rgba2, where
                        // the light alpha comes in between. Code that reads the values has to
                        // choose by the kind.
                        if (rgb) k.values = {light.r, light.g, light.b, dark.r, dark.g, dark.b, 0};
                        else k.values = {light.r, light.g, light.b, light.a, dark.r, dark.g, dark.b};
                        return true;
                    });
                } else {
                    unsupported("slot key type \"" + type + "\"");
                }
            }
        }
    }

    // Matches keys to constraints by name, within the lists that readConstraints has accepted;
    // keys of a constraint that was left out are skipped without being counted.
    void readConstraintTimelines(const json& a, SkeletonAnimationData& anim) {
        if (const json* iks = member(a, "ik"); iks && iks->is_object()) {
            for (auto& [name, keys] : iks->items()) {
                int c = findNamed(d.ikConstraints, name);
                if (c < 0) continue;
                Timeline t;
                t.kind = TimelineKind::Ik;
                t.target = c;
                t.channels = 2;
                auto units = ones();
                // Channel 0 is the mix and stays as it is; channel 1 is the softness, a distance,
                // so its control values are scaled like the value below.
                units[1] = scale;
                const IkConstraintData& data = d.ikConstraints[c];
                readKeys(keys, t, anim, units, [&](const json& key, Keyframe& k) {
                    k.values[0] = num(key, "mix", 1);
                    k.values[1] = num(key, "softness", 0) * scale;
                    // The on/off settings cannot be blended and are packed into bits: a key with
                    // bendPositive false, compress off and stretch on gives 1 | 4 = 5.
                    k.flags = (boolean(key, "bendPositive", true) ? 0 : kIkBendNegative) |
                              (boolean(key, "compress", data.compress) ? kIkCompress : 0) |
                              (boolean(key, "stretch", data.stretch) ? kIkStretch : 0);
                    return true;
                });
            }
        }
        if (const json* ts = member(a, "transform"); ts && ts->is_object()) {
            for (auto& [name, keys] : ts->items()) {
                int c = findNamed(d.transformConstraints, name);
                if (c < 0) continue;
                Timeline t;
                t.kind = TimelineKind::Transform;
                t.target = c;
                t.channels = 6;
                readKeys(keys, t, anim, ones(), [&](const json& key, Keyframe& k) {
                    auto m = transformMixes(key, {1, 1, 1, 1, 1, 1});
                    std::copy(m.begin(), m.end(), k.values.begin());
                    return true;
                });
            }
        }
        // Both spellings of the member are read; "path" wins when a file has the two.
        const json* paths = member(a, "path");
        if (!paths) paths = member(a, "paths");
        if (paths && paths->is_object()) {
            for (auto& [name, timelines] : paths->items()) {
                int c = findNamed(d.pathConstraints, name);
                if (c < 0 || !timelines.is_object()) continue;
                const PathConstraintData& data = d.pathConstraints[c];
                for (auto& [type, keys] : timelines.items()) {
                    Timeline t;
                    t.target = c;
                    auto units = ones();
                    if (type == "position" || type == "spacing") {
                        bool position = type == "position";
                        t.kind = position ? TimelineKind::PathPosition : TimelineKind::PathSpacing;
                        // The unit of the keys depends on the mode of the constraint, not on
                        // anything in the key. It has to be the same choice as in readConstraints,
                        // or the animated and the setup value would be in different units.
                        bool inLength = position ? data.positionMode == PathPositionMode::Fixed
                                                 : (data.spacingMode == PathSpacingMode::Length ||
                                                    data.spacingMode == PathSpacingMode::Fixed);
                        float unit = inLength ? scale : 1;
                        units[0] = unit;
                        readKeys(keys, t, anim, units, [&](const json& key, Keyframe& k) {
                            k.values[0] = num(key, "value", num(key, position ? "position" : "spacing", 0)) * unit;
                            return true;
                        });
                    } else if (type == "mix") {
                        t.kind = TimelineKind::PathMix;
                        t.channels = 3;
                        readKeys(keys, t, anim, units, [&](const json& key, Keyframe& k) {
                            auto m = pathMixes(key, {1, 1, 1});
                            std::copy(m.begin(), m.end(), k.values.begin());
                            return true;
                        });
                    } else {
                        unsupported("path key type \"" + type + "\"");
                    }
                }
            }
        }
        if (const json* ph = member(a, "physics"); ph && ph->is_object() && !ph->empty()) unsupported("physics keys");
    }

    // Regions and points have no vertices to move, so keys on them are ignored. The timeline is
    // tied to the attachment's id; linked meshes that follow it are found through their
    // timelineId.
    void readDeformKeys(const json& keys, const Attachment& att, int slot, SkeletonAnimationData& anim) {
        if (att.type == AttachmentType::Region || att.type == AttachmentType::Point) return;
        Timeline t;
        t.kind = TimelineKind::Deform;
        t.target = slot;
        t.attachment = att.id;
        // Weighted attachments have two offsets per vertex and bone pair, so this can be larger
        // than twice the vertex count.
        int length = att.deformLength();
        readKeys(keys, t, anim, ones(), [&](const json& key, Keyframe& k) {
            // Offsets from the setup vertices, from index `offset` on; what is not given is 0.
            // Only what the key gives is kept, so a file's memory stays in proportion to its size.
            std::vector<float> v;
            // Widened to long long because the offset may be close to 2e9 and the number of values
            // is added to it below.
            long long offset = integer(key, "offset", 0);
            if (numbers(key, "vertices", v) && !v.empty()) {
                // Cuts the given values to the range 0 to `length`. With length 8, offset 6 and
                // four values, indices 6 and 7 get the first two values and the rest is dropped.
                // With offset -2 and four values, indices 0 and 1 get the last two. A key with
                // nothing left keeps empty offsets, which means the setup shape.
                long long first = std::max(0LL, offset);
                long long last = std::min<long long>(length, offset + static_cast<long long>(v.size()));
                if (first < last) {
                    k.firstOffset = int(first);
                    k.offsets.resize(size_t(last - first));
                    // Offsets are distances like the vertices they are added to, so they take the
                    // same scale.
                    for (long long at = first; at < last; ++at) k.offsets[size_t(at - first)] = v[size_t(at - offset)] * scale;
                }
            }
            return true;
        });
    }

    // 4.x keys of one attachment: deform and sequence.
    void readAttachmentTimelines(const json& keysByType, const Attachment& att, int slot, SkeletonAnimationData& anim) {
        if (!keysByType.is_object()) return;
        for (auto& [type, keys] : keysByType.items()) {
            if (type == "deform") {
                readDeformKeys(keys, att, slot, anim);
            } else if (type == "sequence") {
                Timeline t;
                t.kind = TimelineKind::SequenceKey;
                t.target = slot;
                t.attachment = att.id;
                readKeys(keys, t, anim, ones(), [&](const json& key, Keyframe& k) {
                    // Value 0 is the frame index and value 1 the seconds per frame, with negative
                    // delays raised to 0. The mode goes into `flags`, and the key is stepped
                    // because the playback between keys follows from the mode and not from
                    // blending.
                    k.values[0] = float(integer(key, "index", 0));
                    k.values[1] = std::max(0.0f, num(key, "delay", 0));
                    k.flags = sequenceModeFrom(str(key, "mode", "hold"));
                    k.curve = CurveType::Stepped;
                    return true;
                });
            } else {
                unsupported("attachment key type \"" + type + "\"");
            }
        }
    }

    // 4.x: attachments/skin/slot/attachment/{deform, sequence}; 3.x: deform/skin/slot/attachment.
    void readSkinKeyed(const json& bySkin, SkeletonAnimationData& anim, bool deformOnly) {
        if (!bySkin.is_object()) return;
        for (auto& [skinName, slots] : bySkin.items()) {
            // Keys find their attachment among the stored skins, so the skins must be complete and
            // the linked meshes resolved by now. Keys of unknown skins, slots or attachments are
            // skipped.
            const Skin* skin = d.findSkin(skinName);
            if (!skin || !slots.is_object()) continue;
            for (auto& [slotName, atts] : slots.items()) {
                int slot = d.findSlot(slotName);
                if (slot < 0 || !atts.is_object()) continue;
                for (auto& [attName, keys] : atts.items()) {
                    const Attachment* att = skin->find(slot, attName);
                    if (!att) continue;
                    // In the 3.x layout the keys stand directly under the attachment; in the 4.x
                    // layout there is one more level that names the key type.
                    if (deformOnly) readDeformKeys(keys, *att, slot, anim);
                    else readAttachmentTimelines(keys, *att, slot, anim);
                }
            }
        }
    }

    // Builds a whole slot order per key, and leaves it empty for keys that return to the setup
    // order. Keys that cannot be used are counted and left out.
    void readDrawOrder(const json& keys, SkeletonAnimationData& anim) {
        if (!keys.is_array()) return;
        for (const json& key : keys) {
            if (!key.is_object()) continue;
            DrawOrderKey k;
            k.time = std::max(0.0f, num(key, "time", 0));
            if (const json* offs = member(key, "offsets"); offs && offs->is_array() && !offs->empty()) {
                std::vector<std::pair<int, int>> moves;
                for (const json& o : *offs) moves.push_back({d.findSlot(str(o, "slot")), integer(o, "offset", 0)});
                // Counted before the order is built, so the limit is met before the memory is
                // taken. With 100 slots, 41,943 keys fit into the 4,194,304 entries and the next
                // one ends the reading of this animation's draw order; the keys before it stay.
                drawOrderEntries += d.slots.size();
                if (drawOrderEntries > kMaxDrawOrderEntries) {
                    unsupported("draw-order keys beyond " + std::to_string(kMaxDrawOrderEntries) + " entries");
                    break;
                }
                k.order = drawOrderFromOffsets(int(d.slots.size()), moves);
                // The key must not be stored in this state: an empty order means the setup order,
                // and the animation would jump back to it.
                if (k.order.empty()) {
                    unsupported("malformed draw-order key");
                    continue;
                }
            }
            anim.drawOrder.push_back(std::move(k));
        }
        // Stable, so keys at the same time keep the order they have in the file. The last element
        // is then the latest key, which the duration below relies on.
        std::stable_sort(anim.drawOrder.begin(), anim.drawOrder.end(),
                         [](const DrawOrderKey& a, const DrawOrderKey& b) { return a.time < b.time; });
        if (!anim.drawOrder.empty()) anim.duration = std::max(anim.duration, anim.drawOrder.back().time);
    }

    // Copies the event's data into each key, so whoever handles the key needs no lookup. Events
    // must have been read before; keys that name an unknown event are skipped.
    void readEventKeys(const json& keys, SkeletonAnimationData& anim) {
        if (!keys.is_array()) return;
        for (const json& key : keys) {
            if (!key.is_object()) continue;
            int e = d.findEvent(str(key, "name"));
            if (e < 0) continue;
            const EventData& ev = d.events[e];
            EventKey k;
            k.time = std::max(0.0f, num(key, "time", 0));
            k.event = e;
            k.name = ev.name;
            // A key overrides single fields; those it leaves out come from the event's definition.
            k.intValue = integer(key, "int", ev.intValue);
            k.floatValue = num(key, "float", ev.floatValue);
            k.stringValue = str(key, "string", ev.stringValue);
            k.volume = num(key, "volume", ev.volume);
            k.balance = num(key, "balance", ev.balance);
            anim.events.push_back(std::move(k));
        }
        // Stable, so events at the same moment keep the order the file gives them.
        std::stable_sort(anim.events.begin(), anim.events.end(),
                         [](const EventKey& a, const EventKey& b) { return a.time < b.time; });
        if (!anim.events.empty()) anim.duration = std::max(anim.duration, anim.events.back().time);
    }

    // Each section adds to the same `anim` and raises its duration to the time of its last key.
    // The iteration follows the key order of nlohmann::json, whose objects are sorted maps, so
    // animations are stored sorted by name and not in file order.
    void readAnimations(const json& anims) {
        if (!anims.is_object()) return;
        for (auto& [name, a] : anims.items()) {
            if (!a.is_object()) continue;
            SkeletonAnimationData anim;
            anim.name = name;
            if (const json* bones = member(a, "bones"); bones && bones->is_object()) {
                for (auto& [boneName, timelines] : bones->items()) {
                    int bone = d.findBone(boneName);
                    if (bone < 0 || !timelines.is_object()) continue;
                    // Maps the key type names of the file to kinds. The comparison is exact, so
                    // the single-axis names have to stay in lower case as they stand here.
                    static const std::pair<const char*, TimelineKind> kinds[] = {
                        {"rotate", TimelineKind::Rotate},         {"translate", TimelineKind::Translate},
                        {"translatex", TimelineKind::TranslateX}, {"translatey", TimelineKind::TranslateY},
                        {"scale", TimelineKind::Scale},           {"scalex", TimelineKind::ScaleX},
                        {"scaley", TimelineKind::ScaleY},         {"shear", TimelineKind::Shear},
                        {"shearx", TimelineKind::ShearX},         {"sheary", TimelineKind::ShearY},
                        {"inherit", TimelineKind::InheritKey},
                    };
                    for (auto& [type, keys] : timelines.items()) {
                        bool known = false;
                        for (auto& [key, kind] : kinds)
                            if (type == key) {
                                readBoneTimeline(keys, kind, bone, anim);
                                known = true;
                            }
                        if (!known) unsupported("bone key type \"" + type + "\"");
                    }
                }
            }
            if (const json* slots = member(a, "slots")) readSlotTimelines(*slots, anim);
            readConstraintTimelines(a, anim);
            if (const json* atts = member(a, "attachments")) readSkinKeyed(*atts, anim, false);
            if (const json* deform = member(a, "deform")) readSkinKeyed(*deform, anim, true);
            const json* order = member(a, "drawOrder");
            if (!order) order = member(a, "draworder");
            if (order) readDrawOrder(*order, anim);
            if (const json* events = member(a, "events")) readEventKeys(*events, anim);
            d.animations.push_back(std::move(anim));
        }
    }

    // Reads the definitions that readEventKeys falls back on. Events are stored in name order, and
    // EventKey::event is the index into this list.
    void readEvents(const json& events) {
        if (!events.is_object()) return;
        for (auto& [name, e] : events.items()) {
            EventData ev;
            ev.name = name;
            ev.intValue = integer(e, "int", 0);
            ev.floatValue = num(e, "float", 0);
            ev.stringValue = str(e, "string");
            ev.audio = str(e, "audio");
            ev.volume = num(e, "volume", 1);
            ev.balance = num(e, "balance", 0);
            d.events.push_back(std::move(ev));
        }
    }

    // Reads the sections in the order of their dependencies: version, bones, slots, constraints,
    // events, skins, animations. Faults in bones or slots end the reading with a reason; later
    // sections leave out what they cannot use.
    bool run(const json& root) {
        if (!root.is_object()) return fail("the root is not an object");
        if (const json* sk = member(root, "skeleton"); sk && sk->is_object()) {
            d.version = str(*sk, "spine");
            // A version that does not start with a digit, or none at all, leaves the default of
            // 3.8, so such a file is read by the 3.x rules for curves and rotation keys.
            if (!d.version.empty() && std::isdigit(static_cast<unsigned char>(d.version[0]))) {
                d.majorVersion = std::atoi(d.version.c_str());
                auto dot = d.version.find('.');
                // atoi stops at the next dot: "4.1.23" gives major 4 and minor 1, and "4" alone
                // gives minor 0.
                d.minorVersion = dot == std::string::npos ? 0 : std::atoi(d.version.c_str() + dot + 1);
            }
            d.x = num(*sk, "x", 0) * scale;
            d.y = num(*sk, "y", 0) * scale;
            d.width = num(*sk, "width", 0) * scale;
            d.height = num(*sk, "height", 0) * scale;
        }
        const json* bones = member(root, "bones");
        if (!bones || !bones->is_array() || bones->empty()) return fail("no bones");
        for (const json& b : *bones) {
            BoneData bd;
            bd.name = str(b, "name");
            if (bd.name.empty()) return fail("a bone without a name");
            // Names are how the rest of the file refers to bones, so two bones of one name would
            // be ambiguous.
            if (d.findBone(bd.name) >= 0) return fail("bone \"" + bd.name + "\" twice");
            std::string parent = str(b, "parent");
            if (!parent.empty()) {
                // The search covers the bones read so far, which forces parents to come before
                // their children in the file. As a result a parent's index is smaller than its
                // child's, and a single pass in list order can compute world transforms. It also
                // rules out circles.
                bd.parent = d.findBone(parent);
                if (bd.parent < 0) return fail("bone \"" + bd.name + "\" has an unknown parent \"" + parent + "\"");
            } else if (!d.bones.empty()) {
                // Together with the check above this leaves exactly one root, at index 0.
                return fail("bone \"" + bd.name + "\" has no parent but is not the first");
            }
            bd.length = num(b, "length", 0) * scale;
            bd.x = num(b, "x", 0) * scale;
            bd.y = num(b, "y", 0) * scale;
            bd.rotation = num(b, "rotation", 0);
            bd.scaleX = num(b, "scaleX", 1);
            bd.scaleY = num(b, "scaleY", 1);
            bd.shearX = num(b, "shearX", 0);
            bd.shearY = num(b, "shearY", 0);
            bd.inherit = inheritFrom(b);
            bd.skinRequired = boolean(b, "skin", false);
            d.bones.push_back(std::move(bd));
        }
        if (const json* slots = member(root, "slots"); slots && slots->is_array()) {
            for (const json& s : *slots) {
                SlotData sd;
                sd.name = str(s, "name");
                std::string bone = str(s, "bone");
                sd.bone = d.findBone(bone);
                if (sd.name.empty()) return fail("a slot without a name");
                // An error for the whole file, so that `bone` of a stored slot can be used as an
                // index without a check.
                if (sd.bone < 0) return fail("slot \"" + sd.name + "\" is on an unknown bone \"" + bone + "\"");
                sd.color = color(str(s, "color"));
                std::string dark = str(s, "dark");
                if (!dark.empty()) {
                    // Set by the presence of the text. If the text is unreadable, the slot still
                    // has two-colour tint, with black as its dark colour.
                    sd.hasDark = true;
                    sd.dark = color(dark, {0, 0, 0, 1});
                    sd.dark.a = 1;
                }
                sd.attachment = str(s, "attachment");
                sd.blend = blendFrom(str(s, "blend"));
                d.slots.push_back(std::move(sd));
            }
        }
        readConstraints(root);
        if (const json* events = member(root, "events")) readEvents(*events);
        // Comes after the constraints, because skins list them by name, and before the animations,
        // because deform and sequence keys need the attachment ids that are assigned here.
        if (const json* skins = member(root, "skins")) readSkins(*skins);
        if (const json* anims = member(root, "animations")) readAnimations(*anims);
        return true;
    }
};

}  // namespace

// Checks the text, parses it and hands the document to a Parser that writes straight into `out`.
// Whatever `out` held before is dropped at the start, also when the call fails. `error` may be
// null and is left untouched on success.
bool parseSkeletonJson(const std::string& text, SkeletonData& out, float scale, std::string* error) {
    out = SkeletonData{};
    auto fail = [&](const std::string& why) {
        // Needed a second time here, because a Parser that fails halfway has already stored bones
        // or slots in `out`.
        out = SkeletonData{};
        if (error) *error = why;
        return false;
    };
    if (text.size() > kMaxJsonBytes) return fail("file too large");
    // An infinite or NaN scale would spread into every position and length, so it is replaced by
    // 1.
    if (!std::isfinite(scale)) scale = 1;
    // The false turns off exceptions for syntax errors; the parser then returns a discarded value,
    // which the next line tests.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) return fail("not JSON");
    // The readers check types before they convert, so bad values normally do not throw. This turns
    // an exception from the library or the containers into an ordinary failure with a reason and
    // an empty `out`.
    try {
        Parser p(out, scale);
        if (!p.run(root)) return fail(p.error);
    } catch (const std::exception& e) {
        return fail(std::string("unexpected value: ") + e.what());
    }
    return true;
}

}  // namespace eng
