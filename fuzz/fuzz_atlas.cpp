// Fuzz target: atlas text parsing and texture coordinates of every region.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/skeleton/atlas.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    eng::Atlas atlas;
    eng::parseAtlas(text, atlas);
    for (const auto& r : atlas.regions) {
        // A region is measured against its page only when its index lies inside the page list.
        // Otherwise cornerUVs gets width and height 0, and no page is read past the vector.
        const eng::AtlasPage* page = r.page >= 0 && r.page < int(atlas.pages.size()) ? &atlas.pages[r.page] : nullptr;
        auto uv = r.cornerUVs(page ? page->width : 0, page ? page->height : 0);
        (void)uv;
        (void)atlas.findRegion(r.name);
    }
    return 0;
}
