/*
 * Reads atlas text into pages and regions, looks regions up by name, and turns picture points into
 * page texture coordinates. parseAtlas walks the text line by line with a small state (a page name
 * is due, page fields, or fields of the current region) and relies on trim and ints for the
 * values. Region sizes and offsets stay in unturned picture pixels; the turn is applied only in
 * pagePoint, which both cornerUVs and pageUV go through. A change to how rotation is stored
 * therefore has to be made in the parser and in pagePoint together.
 */
#include "engine/skeleton/atlas.hpp"

#include <charconv>
#include <cstdlib>

namespace eng {
namespace {

// Stripping '\r' lets text with Windows line ends parse the same. The result is a view into the
// caller's characters, and is empty when nothing but blanks is given.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Comma-separated whole numbers ("2, 21, 103, 81"). False when any is not a number.
bool ints(std::string_view value, std::vector<int>& out) {
    out.clear();
    while (true) {
        size_t comma = value.find(',');
        std::string_view part = trim(value.substr(0, comma));
        int v = 0;
        // from_chars may stop early, as at the point in "12.5", so the end pointer must also reach
        // the end of the part.
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
        if (ec != std::errc() || p != part.data() + part.size() || part.empty()) {
            // Some exporters write decimals; take their whole part.
            char* end = nullptr;
            // strtod needs a terminated string, which a view does not promise, hence the copy.
            std::string tmp(part);
            double d = std::strtod(tmp.c_str(), &end);
            // An empty part fails, so "1,,2" and a trailing comma are rejected. The range test is
            // written negated so that NaN fails too, and it keeps the cast to int defined.
            if (tmp.empty() || *end != '\0' || !(d > -1e9 && d < 1e9)) return false;
            v = static_cast<int>(d);
        }
        out.push_back(v);
        if (comma == std::string_view::npos) return true;
        value = value.substr(comma + 1);
    }
}

}  // namespace

namespace {

// Page texture coordinates of the packed (unturned) picture's pixel point (u to the right, v
// downwards).
Vec2 pagePoint(const AtlasRegion& r, float u, float v, int pageWidth, int pageHeight) {
    // An unknown page size divides by 1, which leaves the result in pixels instead of dividing by
    // zero.
    float pw = pageWidth > 0 ? float(pageWidth) : 1.0f, ph = pageHeight > 0 ? float(pageHeight) : 1.0f;
    float w = float(r.width), h = float(r.height), px = float(r.x), py = float(r.y);
    switch (r.degrees) {
        // For a region at (10, 20) of 30 × 50 pixels, the picture's upper-left (0, 0) lands at
        // (10, 50) and its upper-right (30, 0) at (10, 20): the top edge runs up the left side of
        // a 50 × 30 area.
        case 90: return {(px + v) / pw, (py + w - u) / ph};
        case 180: return {(px + w - u) / pw, (py + h - v) / ph};
        case 270: return {(px + h - v) / pw, (py + u) / ph};
        default: return {(px + u) / pw, (py + v) / ph};
    }
}

}  // namespace

std::array<Vec2, 4> AtlasRegion::cornerUVs(int pageWidth, int pageHeight) const {
    float w = float(width), h = float(height);
    // v grows downwards here, so the lower corners use h. The order matches the corners in
    // Skeleton::regionCorners.
    return {pagePoint(*this, 0, h, pageWidth, pageHeight), pagePoint(*this, w, h, pageWidth, pageHeight),
            pagePoint(*this, w, 0, pageWidth, pageHeight), pagePoint(*this, 0, 0, pageWidth, pageHeight)};
}

Vec2 AtlasRegion::pageUV(float u, float v, int pageWidth, int pageHeight) const {
    float ow = float(originalWidth > 0 ? originalWidth : width), oh = float(originalHeight > 0 ? originalHeight : height);
    // The packed part starts offsetX from the original's left and offsetY from its bottom.
    float px = u * ow - float(offsetX);
    // offsetY counts from the bottom, so the stripped strip above is what remains: with original
    // height 100, packed height 60 and offsetY 10 it is 30, and v = 0.5 gives 50 - 30 = 20. Points
    // in a stripped margin fall outside the packed rectangle.
    float py = v * oh - (oh - float(offsetY) - float(height));
    return pagePoint(*this, px, py, pageWidth, pageHeight);
}

// The pointer refers into the regions vector and does not survive a change that reallocates it.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    for (const auto& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

const AtlasRegion* Atlas::findFrame(const std::string& numberedName, const std::string& baseName, int index) const {
    // An exact numbered name wins over a base name with a matching index.
    if (const AtlasRegion* r = findRegion(numberedName)) return r;
    for (const auto& r : regions)
        if (r.index == index && r.name == baseName) return &r;
    return nullptr;
}

bool parseAtlas(const std::string& text, Atlas& out, std::string* error) {
    out = Atlas{};
    auto fail = [&](std::string why, int line) {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return false;
    };
    bool pageNext = true;  // the next named line starts a page
    AtlasRegion* region = nullptr;
    bool regionHasOrig = false;
    std::vector<int> v;
    int lineNo = 0;
    size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a UTF-8 byte-order mark
    // Without an original size the packed size stands in. This waits until the region ends because
    // its size may come on any of its lines.
    auto finishRegion = [&] {
        if (region && !regionHasOrig) {
            region->originalWidth = region->width;
            region->originalHeight = region->height;
        }
    };
    // Using <= lets a last line without a newline be read; the step to size + 1 then ends the
    // loop.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = std::string_view(text).substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        line = trim(line);
        if (line.empty()) {
            finishRegion();
            region = nullptr;
            pageNext = true;
            continue;
        }
        size_t colon = line.find(':');
        // Tested before the colon, so an image name containing one is still taken as a name.
        if (pageNext) {
            finishRegion();
            AtlasPage page;
            page.name = std::string(line);
            out.pages.push_back(page);
            region = nullptr;
            pageNext = false;
            continue;
        }
        if (colon == std::string_view::npos) {
            finishRegion();
            AtlasRegion r;
            r.name = std::string(line);
            r.page = static_cast<int>(out.pages.size()) - 1;
            out.regions.push_back(r);
            // push_back may move the regions, so the pointer is taken afresh after each one.
            region = &out.regions.back();
            regionHasOrig = false;
            continue;
        }
        std::string_view key = trim(line.substr(0, colon));
        std::string_view value = trim(line.substr(colon + 1));
        if (!region) {
            // A page exists here, since pageNext is cleared only after one is pushed.
            AtlasPage& page = out.pages.back();
            if (key == "size") {
                if (!ints(value, v) || v.size() < 2) return fail("page size is not two numbers", lineNo);
                page.width = std::max(0, v[0]);
                page.height = std::max(0, v[1]);
            } else if (key == "pma") {
                page.premultipliedAlpha = value == "true";
            }
            continue;  // format, filter, repeat: the renderer decides
        }
        AtlasRegion& r = *region;
        // Extra numbers are accepted and ignored; v is overwritten on each call.
        auto need = [&](size_t n) { return ints(value, v) && v.size() >= n; };
        // Degrees are brought into 0..359, so -90 becomes 270 and 450 becomes 90.
        if (key == "rotate") {
            if (value == "true") r.degrees = 90;
            else if (value == "false") r.degrees = 0;
            else if (need(1)) r.degrees = ((v[0] % 360) + 360) % 360;
            else return fail("rotate is neither true/false nor degrees", lineNo);
            // pagePoint handles quarter turns only and would treat another angle as unturned.
            if (r.degrees % 90 != 0) return fail("rotate is not a multiple of 90", lineNo);
        } else if (key == "xy") {
            if (!need(2)) return fail("xy is not two numbers", lineNo);
            r.x = v[0];
            r.y = v[1];
        } else if (key == "size") {
            if (!need(2)) return fail("size is not two numbers", lineNo);
            r.width = std::max(0, v[0]);
            r.height = std::max(0, v[1]);
        } else if (key == "bounds") {
            if (!need(4)) return fail("bounds is not four numbers", lineNo);
            r.x = v[0];
            r.y = v[1];
            r.width = std::max(0, v[2]);
            r.height = std::max(0, v[3]);
        } else if (key == "orig") {
            if (!need(2)) return fail("orig is not two numbers", lineNo);
            r.originalWidth = std::max(0, v[0]);
            r.originalHeight = std::max(0, v[1]);
            // Keeps finishRegion from replacing the size given here, even when it is zero.
            regionHasOrig = true;
        } else if (key == "offset") {
            if (!need(2)) return fail("offset is not two numbers", lineNo);
            r.offsetX = v[0];
            r.offsetY = v[1];
        } else if (key == "offsets") {
            if (!need(4)) return fail("offsets is not four numbers", lineNo);
            r.offsetX = v[0];
            r.offsetY = v[1];
            r.originalWidth = std::max(0, v[2]);
            r.originalHeight = std::max(0, v[3]);
            regionHasOrig = true;
        } else if (key == "index") {
            if (!need(1)) return fail("index is not a number", lineNo);
            r.index = v[0];
        }
        // split, pad and anything newer do not matter for region attachments.
    }
    // The last region may have no blank line or further name after it to close it.
    finishRegion();
    if (out.pages.empty()) {
        if (error) *error = "no page";
        return false;
    }
    return true;
}

}  // namespace eng
