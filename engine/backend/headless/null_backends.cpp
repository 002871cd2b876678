// Headless defaults: a renderer that draws nothing but knows picture sizes, approximate text
// metrics, and silence. Fast and deterministic for tests.
#include <atomic>
#include <fstream>

#include "engine/backend/audio_device.hpp"
#include "engine/backend/font.hpp"
#include "engine/backend/renderer.hpp"

namespace eng {
namespace {

// Stands in for graphics, fonts and sound without a window or device, handing out the
// implementations through the factory functions at the end. Picture sizes are the one thing taken
// from real files: loadTexture asks readImageSize, which parses only the header using the
// byte-order helpers, and no pixels are decoded. Drawing, clipping and target calls leave no state
// behind, so a read-back depends only on the target passed in or on the last viewport.
uint32_t be32(const unsigned char* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t be16(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

class NullTarget : public RenderTarget {
public:
    NullTarget(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }

private:
    int w_, h_;
};

class NullRenderer : public Renderer {
public:
    // Kept only so that readPixels can size a window read-back; until the first call it is 1024 x
    // 768.
    void setViewport(const Viewport& v) override {
        w_ = v.pixelWidth;
        h_ = v.pixelHeight;
    }
    // Null when the header is not a readable PNG, GIF or JPEG; damage after the header goes
    // unnoticed because the pixels are never read.
    std::shared_ptr<Texture> loadTexture(const std::string& path) override {
        int w = 0, h = 0;
        if (!readImageSize(path, w, h)) return nullptr;
        auto t = std::make_shared<Texture>();
        t->width = w;
        t->height = h;
        return t;
    }
    std::shared_ptr<Texture> createTexture(const Image& image) override {
        auto t = std::make_shared<Texture>();
        t->width = image.width;
        t->height = image.height;
        return t;
    }
    void beginFrame(Color4B) override {}
    void endFrame() override {}
    void drawTriangles(const Texture*, const Vertex*, int, const uint16_t*, int, BlendFunc) override {}
    void pushClip(const Rect&) override {}
    void popClip() override {}
    std::unique_ptr<RenderTarget> createTarget(int w, int h) override { return std::make_unique<NullTarget>(w, h); }
    void pushTarget(RenderTarget*, Color4B, Vec2) override {}
    void popTarget() override {}
    // A null target means the window. The buffer is zeroed and then every fourth byte from index
    // 3, the alpha, is set to 255.
    bool readPixels(RenderTarget* target, Image& out) override {
        out.width = target ? target->width() : w_;
        out.height = target ? target->height() : h_;
        out.rgba.assign(size_t(out.width) * out.height * 4, 0);
        for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // opaque black
        return true;
    }
    bool drawsPixels() const override { return false; }

private:
    int w_ = 1024, h_ = 768;
};

// UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the two bytes C3 A9 count as
// one character.
size_t countCodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

class ApproximateFonts : public FontRasteriser {
public:
    // Three characters at size 20 measure 0.55 * 20 * 3 = 33 wide and 24 high; empty text has
    // width 0 but keeps the line height.
    Size measure(const std::string&, float size, const std::string& text) override {
        return {0.55f * size * static_cast<float>(countCodePoints(text)), 1.2f * size};
    }
    bool render(const TextRequest&, Image&) override { return false; }
};

class SilentAudio : public AudioDevice {
public:
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}
    void playEffect(uint32_t, const std::string&, bool) override {}
    void stopEffect(uint32_t) override {}
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float) override {}
    // Effects count as finished at once, even looping ones.
    bool isEffectPlaying(uint32_t) const override { return false; }
};

}  // namespace

// fetch_add returns the value before the addition, so the first serial is 1. Relaxed order is
// enough: threads need distinct numbers, not ordering of other memory.
uint64_t nextTextureSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Recognises the format by its leading bytes, not by the file's extension. Width and height may
// already be overwritten when it returns false, so use them only on true.
bool readImageSize(const std::string& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    unsigned char h[32] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    // 24 bytes reach the end of the PNG height field, the furthest fixed offset read below.
    if (in.gcount() < 24) return false;
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::equal(png, png + 8, h) && h[12] == 'I' && h[13] == 'H' && h[14] == 'D' && h[15] == 'R') {
        width = int(be32(h + 16));
        height = int(be32(h + 20));
        // A size with its top bit set turns negative as an int and is rejected here too.
        return width > 0 && height > 0 && width < 100000 && height < 100000;
    }
    if (h[0] == 'G' && h[1] == 'I' && h[2] == 'F' && h[3] == '8') {
        width = le16(h + 6);
        height = le16(h + 8);
        return width > 0 && height > 0;
    }
    if (h[0] == 0xFF && h[1] == 0xD8) {  // JPEG: walk the segments to a start-of-frame
        // A file shorter than 32 bytes leaves the stream in a failed state, and seekg would then
        // do nothing. Position 2 is just past the FF D8 start marker.
        in.clear();
        in.seekg(2);
        for (int guard = 0; guard < 1000; ++guard) {
            unsigned char m[4];
            if (!in.read(reinterpret_cast<char*>(m), 4) || m[0] != 0xFF) return false;
            uint8_t marker = m[1];
            uint16_t len = be16(m + 2);
            // C0 to CF are start-of-frame markers except C4, C8 and CC, which carry no picture
            // size.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                unsigned char f[5];
                if (!in.read(reinterpret_cast<char*>(f), 5)) return false;
                // f[0] is the sample precision; height comes before width.
                height = be16(f + 1);
                width = be16(f + 3);
                return width > 0 && height > 0;
            }
            // The length counts its own two bytes, already read: a length of 16 skips 14 more.
            // Below 2 the seek would go backwards.
            if (len < 2) return false;
            in.seekg(len - 2, std::ios::cur);
        }
    }
    return false;
}

std::unique_ptr<Renderer> makeNullRenderer() { return std::make_unique<NullRenderer>(); }
std::unique_ptr<FontRasteriser> makeApproximateFontRasteriser() { return std::make_unique<ApproximateFonts>(); }
std::unique_ptr<AudioDevice> makeSilentAudioDevice() { return std::make_unique<SilentAudio>(); }

}  // namespace eng
