/*
 * Turns picture paths into decoded pixels, shape and digest, on a worker thread where the build
 * has one. A job moves from queue_ through working_ to finished_, with finishedOrder_ remembering
 * the order of completion. One mutex guards all of these, and it is released while a picture is
 * decoded, so submitting stays quick. Callers collect a given job with take() or poll with
 * takeAnyFinished(); either may decode a waiting job on the calling thread.
 */
#include "engine/backend/image_decoder.hpp"

#include <cstring>

#include <algorithm>

namespace eng {

#if ENG_IMAGE_DECODER_THREAD
// run() uses the mutex, queue and flags at once, so thread_ must stay the last member declared:
// members are initialised in declaration order.
ImageDecoder::ImageDecoder() : thread_([this] { run(); }) {}
#else
ImageDecoder::ImageDecoder() = default;
#endif

ImageDecoder::~ImageDecoder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so the worker cannot miss the wake-up between testing its condition
        // and going to sleep.
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
#if ENG_IMAGE_DECODER_THREAD
    thread_.join();
#endif
}

uint64_t ImageDecoder::submit(const std::string& path) {
    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        id = next_++;
        queue_.emplace_back(id, path);
    }
    wake_.notify_one();
    return id;
}

// Touches no member, so the worker and a caller in take() can run it at the same time without the
// lock.
void ImageDecoder::decode(const std::string& path, DecodedImage& out) {
    out.ok = decodeImageFile(path, out.image);
    if (!out.ok) return;
    out.shape = findShape(out.image);
    // FNV-1a and a multiply-rotate mix over the pixels eight bytes at a time, both seeded with the size.
    uint64_t a = 1469598103934665603ull ^ (uint64_t(uint32_t(out.image.width)) << 32 | uint32_t(out.image.height));
    uint64_t b = 0x9E3779B97F4A7C15ull ^ a;
    const uint8_t* p = out.image.rgba.data();
    const size_t n = out.image.rgba.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        a = (a ^ w) * 1099511628211ull;
        b = ((b ^ w) * 0xC2B2AE3D27D4EB4Full);
        b = (b << 31) | (b >> 33);
    }
    // An odd number of pixels leaves four bytes: 3 x 1 pixels are 12 bytes, one word and four
    // single steps.
    for (; i < n; ++i) {
        a = (a ^ p[i]) * 1099511628211ull;
        b = ((b ^ p[i]) * 0xC2B2AE3D27D4EB4Full);
    }
    out.digest[0] = a;
    out.digest[1] = b;
}

void ImageDecoder::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        auto [id, path] = std::move(queue_.front());
        queue_.pop_front();
        // Set before unlocking, so take() finds the job either queued, in work or finished, with
        // no gap between.
        working_ = id;
        lock.unlock();
        DecodedImage r;
        decode(path, r);
        lock.lock();
        working_ = 0;
        finished_[id] = std::move(r);
        finishedOrder_.push_back(id);
        done_.notify_all();
    }
}

void ImageDecoder::take(uint64_t id, DecodedImage& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto queued = std::find_if(queue_.begin(), queue_.end(), [id](const auto& j) { return j.first == id; });
    if (queued != queue_.end()) {
        // Not started: decoding it here is quicker than waiting behind the others.
        std::string path = std::move(queued->second);
        queue_.erase(queued);
        lock.unlock();
        decode(path, out);
        return;
    }
    // Returns at once unless the worker holds this very job.
    done_.wait(lock, [&] { return working_ != id; });
    auto it = finished_.find(id);
    if (it == finished_.end()) {  // unknown or cancelled
        out = DecodedImage{};
        return;
    }
    out = std::move(it->second);
    finished_.erase(it);
    std::erase(finishedOrder_, id);
}

bool ImageDecoder::takeAnyFinished(uint64_t& id, DecodedImage& out) {
    std::unique_lock<std::mutex> lock(mutex_);
#if !ENG_IMAGE_DECODER_THREAD
    // No worker: the oldest queued picture is decoded now.
    if (finishedOrder_.empty() && !queue_.empty()) {
        auto [job, path] = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        id = job;
        decode(path, out);
        return true;
    }
#endif
    while (!finishedOrder_.empty()) {
        id = finishedOrder_.front();
        finishedOrder_.pop_front();
        auto it = finished_.find(id);
        if (it == finished_.end()) continue;
        out = std::move(it->second);
        finished_.erase(it);
        return true;
    }
    return false;
}

void ImageDecoder::cancel(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(queue_, [id](const auto& j) { return j.first == id; });
    finished_.erase(id);
    std::erase(finishedOrder_, id);
}

size_t ImageDecoder::queued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids start at 1, so 0 can mean idle. Finished jobs not yet taken are not counted.
    return queue_.size() + (working_ ? 1 : 0);
}

}  // namespace eng
