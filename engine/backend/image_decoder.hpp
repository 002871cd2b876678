// Decodes picture files on a worker thread, so a scene's pictures are decoded while the game
// goes on (a fade runs, the first frames of the scene are shown) instead of inside one frame.
// Only decoding (and finding where each picture shows, see findShape) happens there; textures
// are made on the main thread. Where there are no threads
// (the browser build runs on the page's one thread) the pictures are decoded when they are taken,
// one for each takeAnyFinished() call, so the caller's time budget still spreads them over frames.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/backend/image.hpp"

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define ENG_IMAGE_DECODER_THREAD 0
#else
#define ENG_IMAGE_DECODER_THREAD 1
#endif

namespace eng {

// A decoded picture and its shape.
struct DecodedImage {
    Image image;
    PictureShape shape;
    bool ok = false;
    // Two independent 64-bit digests of the decoded pixels and their size: equal pictures from
    // different files (a pack's copies of one picture) can share one texture.
    uint64_t digest[2] = {0, 0};
};

class ImageDecoder {
public:
    ImageDecoder();
    ~ImageDecoder();  // waits for the picture being decoded; the others are dropped
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // Queues a file; returns the job's id (never 0).
    uint64_t submit(const std::string& path);
    // The job's picture, waiting for it (or decoding it here when the worker has not started it).
    // `out.ok` is false when the file could not be decoded. The job is done with afterwards.
    void take(uint64_t id, DecodedImage& out);
    // Some job that has finished, if any (without waiting). False when none has.
    bool takeAnyFinished(uint64_t& id, DecodedImage& out);
    // Forgets a job (its picture is not wanted any more).
    void cancel(uint64_t id);
    size_t queued() const;

private:
    static void decode(const std::string& path, DecodedImage& out);
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::pair<uint64_t, std::string>> queue_;
    std::unordered_map<uint64_t, DecodedImage> finished_;
    std::deque<uint64_t> finishedOrder_;
    uint64_t working_ = 0;  // the job the worker decodes now
    uint64_t next_ = 1;
    bool stop_ = false;
#if ENG_IMAGE_DECODER_THREAD
    std::thread thread_;
#endif
};

}  // namespace eng
