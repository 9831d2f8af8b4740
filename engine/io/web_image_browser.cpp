// The browser build's picture downloads: the page's fetch (emscripten_fetch, answered on
// the main loop) in place of libcurl's worker threads, with the same limits and checks.
// The browser follows redirects itself and lets a page read another site's picture only
// when that site allows it (CORS); either refusal is an error result like any other.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include <emscripten/fetch.h>
#include <stb_image.h>

#include "engine/core/main_thread_queue.hpp"
#include "engine/io/web_image.hpp"

namespace eng {

namespace web_image_detail {

// Plain flags are enough here: the fetch callbacks, the posted tasks and the handles all run on
// the main loop.
struct Job {
    std::string url;
    WebImageDownloads::Done done;
    bool cancelled = false;
    bool finished = false;
};

// Each fetch under way holds a reference through its InFlight, so a late answer still finds the
// counters and `stopping` after the service is gone.
struct Pool {
    WebImageLimits limits;
    MainThreadQueue* mainQueue = nullptr;
    std::deque<std::shared_ptr<Job>> waiting;
    std::size_t running = 0;
    std::size_t mostAtOnce = 0;
    bool stopping = false;
};

}  // namespace web_image_detail

namespace {

using web_image_detail::Job;
using web_image_detail::Pool;

// `prefix` must be in lower case; only `text` is folded.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Runs once the whole answer is in memory, with the cheap tests first: byte count, signature, then
// the header's dimensions. Pixels are decoded only when all of these pass, so a small file that
// declares a huge picture costs no pixel buffer.
WebImageResult decode(const WebImageLimits& limits, const std::uint8_t* data, std::size_t size) {
    WebImageResult result;
    if (size > limits.maxBytes) {
        result.error = "the picture is larger than " + std::to_string(limits.maxBytes) + " bytes";
        return result;
    }
    if (imageKindOf(data, size) == ImageKind::Unknown) {
        result.error =
            size == 0 ? "the answer is empty, not a picture" : "not a PNG or JPEG picture";
        return result;
    }
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        result.error =
            std::string("the picture's header does not read (") + stbi_failure_reason() + ")";
        return result;
    }
    if (width > limits.maxWidth || height > limits.maxHeight) {
        result.error = "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels, more than " + std::to_string(limits.maxWidth) + " x " +
                       std::to_string(limits.maxHeight);
        return result;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!pixels) {
        result.error = std::string("the picture does not decode (") + stbi_failure_reason() + ")";
        return result;
    }
    result.image.width = width;
    result.image.height = height;
    // Computed in size_t from the first factor on: 1024 x 1024 gives 4194304 bytes. The copy lets
    // stb_image's buffer be released at once.
    result.image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return result;
}

// What one fetch carries to its callbacks.
struct InFlight {
    std::shared_ptr<Pool> pool;
    std::shared_ptr<Job> job;
};

// Declared ahead because the two call each other in turn: startWaiting() starts a fetch, and its
// finish() starts the next one.
void startWaiting(const std::shared_ptr<Pool>& pool);

// Posts the result instead of calling back directly, so a callback never runs inside download() or
// a fetch handler. The flags are tested when the task runs, since a cancel may come after the
// post.
void deliver(const std::shared_ptr<Pool>& pool, const std::shared_ptr<Job>& job,
             WebImageResult result) {
    pool->mainQueue->post([job, result = std::move(result)]() mutable {
        if (job->cancelled || job->finished) return;
        job->finished = true;
        // Moved out first, so a callback that cancels its own handle does not destroy the function
        // while it runs.
        WebImageDownloads::Done callback = std::move(job->done);
        callback(result);
    });
}

// Both outcomes of a fetch end here. The order matters: free the slot, use the data, close the
// fetch, then start whatever waits.
void finish(emscripten_fetch_t* fetch, bool ok) {
    // Takes back the InFlight allocated in startWaiting() and frees it on return. `pool` below
    // refers into it, so it has to last to the end of the function.
    std::unique_ptr<InFlight> flight(static_cast<InFlight*>(fetch->userData));
    const std::shared_ptr<Pool>& pool = flight->pool;
    --pool->running;
    // After a cancel or the service's end the answer is dropped without decoding, but the slot is
    // still given back and the fetch closed.
    if (!pool->stopping && !flight->job->cancelled) {
        WebImageResult result;
        // Status 0 means that no HTTP answer is available, as when the browser blocks the request;
        // a 404 comes with its number and is reported as such.
        if (!ok || fetch->status < 200 || fetch->status > 299) {
            result.error =
                fetch->status == 0
                    ? "the browser refused or could not reach " + escapedForLog(flight->job->url)
                    : "the server answered HTTP " + std::to_string(fetch->status);
        } else {
            result = decode(pool->limits, reinterpret_cast<const std::uint8_t*>(fetch->data),
                            static_cast<std::size_t>(fetch->numBytes));
        }
        deliver(pool, flight->job, std::move(result));
    }
    // Releases the fetch and its data, so it must follow decode(), which reads that buffer in
    // place.
    emscripten_fetch_close(fetch);
    if (!pool->stopping) startWaiting(pool);
}

void onSuccess(emscripten_fetch_t* fetch) {
    finish(fetch, true);
}

void onError(emscripten_fetch_t* fetch) {
    finish(fetch, false);
}

// Fills the free slots in queue order. With a limit of 4 and 3 running it starts one job and
// stops; finish() calls it again when a slot opens.
void startWaiting(const std::shared_ptr<Pool>& pool) {
    while (!pool->waiting.empty() &&
           pool->running < static_cast<std::size_t>(pool->limits.maxTransfers)) {
        std::shared_ptr<Job> job = std::move(pool->waiting.front());
        pool->waiting.pop_front();
        // A cancelled job is dropped before it is counted, so it takes no slot.
        if (job->cancelled) continue;
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        // Has the body gathered in memory, which is where finish() reads it from through `data`
        // and `numBytes`.
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(pool->limits.timeout.count());
        attr.onsuccess = onSuccess;
        attr.onerror = onError;
        // Owned by the fetch from here on, as a raw pointer, until finish() wraps it again.
        attr.userData = new InFlight{pool, job};
        // Counted before the request goes out, because finish() takes the count down again.
        ++pool->running;
        pool->mostAtOnce = std::max(pool->mostAtOnce, pool->running);
        emscripten_fetch(&attr, job->url.c_str());
    }
}

}  // namespace

WebImageDownload& WebImageDownload::operator=(WebImageDownload&& other) noexcept {
    if (this != &other) {
        cancel();
        job_ = std::move(other.job_);
    }
    return *this;
}

// Marks the job and releases the callback at once. A fetch already out is left to answer and holds
// its slot until then; finish() discards what it brings.
void WebImageDownload::cancel() {
    if (!job_) return;
    job_->cancelled = true;
    job_->done = nullptr;
    job_.reset();
}

bool WebImageDownload::pending() const {
    return job_ && !job_->finished && !job_->cancelled;
}

WebImageDownloads::WebImageDownloads(Engine& engine, WebImageLimits limits)
    : System(engine), limits_(limits), pool_(std::make_shared<Pool>()) {
    // With a limit of 0 the loop in startWaiting() would never start a job.
    limits_.maxTransfers = std::max(1, limits_.maxTransfers);
    limits_.maxRedirects = std::max(0, limits_.maxRedirects);
    pool_->limits = limits_;
    pool_->mainQueue = &engine.mainThreadQueue();
}

WebImageDownloads::~WebImageDownloads() {
    // Fetches still out keep the pool alive and answer nobody.
    pool_->stopping = true;
    // Jobs still queued are marked so that handles the caller keeps no longer report them as
    // pending.
    for (auto& job : pool_->waiting)
        job->cancelled = true;
    pool_->waiting.clear();
}

WebImageDownload WebImageDownloads::download(std::string url, Done done) {
    auto job = std::make_shared<Job>();
    job->url = std::move(url);
    job->done = std::move(done);
    if (!startsWithNoCase(job->url, "http://") && !startsWithNoCase(job->url, "https://")) {
        WebImageResult result;
        result.error = job->url.empty() ? std::string("no address to download")
                                        : "only http and https addresses are downloaded (" +
                                              escapedForLog(job->url) + ")";
        deliver(pool_, job, std::move(result));
        return WebImageDownload(job);
    }
    pool_->waiting.push_back(job);
    // Starts the fetch at once if a slot is free; otherwise the job waits for a finish() to reach
    // it.
    startWaiting(pool_);
    return WebImageDownload(job);
}

std::size_t WebImageDownloads::transfersRunning() const {
    return pool_->running;
}

std::size_t WebImageDownloads::mostTransfersAtOnce() const {
    return pool_->mostAtOnce;
}

}  // namespace eng
