/*
 * Downloads pictures with libcurl on a small set of worker threads and gives results back through
 * the main-thread queue. download() puts a Job in the Pool's waiting list; workerLoop() takes it,
 * fetch() runs the transfer, decode() turns the body into pixels, and a posted task runs the
 * callback. The Pool's mutex guards the waiting list and the stopping flag, while atomics carry
 * cancellation and shutdown into a running transfer. The destructor has to raise both stop flags
 * before it joins the workers.
 */
#include "engine/io/web_image.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

// Plain declarations (no type-checking macros): the functions are called through
// pointers looked up at the first download.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stb_image.h>

#include "engine/core/main_thread_queue.hpp"

namespace eng {

namespace web_image_detail {

// Shared by the caller's handle, the waiting list, the worker and the posted task, so it lives
// until the last of them lets go. `cancelled` is atomic because the main loop sets it while a
// worker polls it.
struct Job {
    std::string url;
    WebImageDownloads::Done done;  // main loop only; released once run or cancelled
    std::atomic<bool> cancelled{false};
    bool finished = false;  // main loop only: the callback ran
};

struct Pool {
    // Filled in by the service's constructor before a worker exists and not changed afterwards, so
    // workers read it without the mutex.
    WebImageLimits limits;
    MainThreadQueue* mainQueue = nullptr;
    mutable std::mutex mutex;
    std::condition_variable work;
    std::deque<std::shared_ptr<Job>> waiting;  // guarded by mutex
    std::vector<std::thread> workers;          // main loop only
    bool stopping = false;                     // guarded by mutex
    // Separate from `stopping` because the progress callback polls it during a transfer, without
    // taking the mutex.
    std::atomic<bool> stop{false};             // read by running transfers
    std::atomic<std::size_t> running{0};
    std::atomic<std::size_t> mostAtOnce{0};
};

}  // namespace web_image_detail

namespace {

using web_image_detail::Job;
using web_image_detail::Pool;

// libcurl, loaded at the first download rather than linked: with the TLS, LDAP, SSH and
// HTTP/2 libraries it pulls in it is a third of the libraries the game would load at
// start-up (about 20 ms of a start on a desktop), for pictures that come, if ever, once
// the leaderboard opens. Thread-safe (a function-local static); never unloaded.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
    decltype(&curl_easy_strerror) strerror = nullptr;
    std::string missing;  // why it cannot be used; empty when it can
};

const CurlLibrary& curlLibrary() {
    // The initialiser runs once, and threads that arrive meanwhile wait for it. A failure is kept
    // as well: later downloads get the same `missing` text with no new attempt to load.
    static const CurlLibrary lib = [] {
        CurlLibrary l;
        // Debian's two builds of the same interface (OpenSSL, GnuTLS).
        void* so = nullptr;
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"})
            if ((so = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!so) {
            l.missing =
                "pictures cannot be downloaded: libcurl is not installed (Debian: libcurl4)";
            return l;
        }
        // Casts the symbol to the type of the pointer it fills, so each field's decltype is the
        // one place that states the signature.
        auto find = [so](auto& fn, const char* symbol) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(so, symbol));
            return fn != nullptr;
        };
        if (!find(l.globalInit, "curl_global_init") || !find(l.easyInit, "curl_easy_init") ||
            !find(l.setopt, "curl_easy_setopt") || !find(l.perform, "curl_easy_perform") ||
            !find(l.getinfo, "curl_easy_getinfo") || !find(l.cleanup, "curl_easy_cleanup") ||
            !find(l.strerror, "curl_easy_strerror")) {
            l.missing = "pictures cannot be downloaded: the libcurl found lacks curl_easy_*";
            return l;
        }
        // Has to come before the first easy handle. Being inside the static's initialiser, it
        // cannot run on two workers at once.
        l.globalInit(CURL_GLOBAL_DEFAULT);
        return l;
    }();
    return lib;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The state of one transfer, shared with curl's callbacks on the worker's thread.
struct Transfer {
    // Plain references suffice: the Transfer lives on fetch()'s stack, and the worker holds both
    // the pool and the job for that long.
    const Pool& pool;
    const Job& job;
    std::vector<std::uint8_t> body;
    std::string refusal;  // why we stopped the transfer ourselves
    bool checkedStatus = false;
    bool checkedKind = false;
    CURL* curl = nullptr;
};

std::string statusRefusal(long status) {
    return "the server answered HTTP " + std::to_string(status);
}

// libcurl hands over the body in pieces of arbitrary size. Returning anything but the piece's
// length makes it abort with a write error, so each refusal stores its reason first and returns 0;
// fetch() then prefers that text to libcurl's own. The status is looked at once, on the first
// piece, so an error page is not collected.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (!t.checkedStatus) {
        t.checkedStatus = true;
        long status = 0;
        curlLibrary().getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
            t.refusal = statusRefusal(status);
            return 0;
        }
    }
    // Tested before the insert, so `body` never grows past the limit. With the default 1048576, a
    // body of 1048000 bytes refuses a further piece of 1000, while one that ends exactly on the
    // limit passes.
    if (t.body.size() + n > t.pool.limits.maxBytes) {
        t.refusal =
            "the picture is larger than " + std::to_string(t.pool.limits.maxBytes) + " bytes";
        return 0;
    }
    t.body.insert(t.body.end(), data, data + n);
    // Waits for 8 bytes, the length of the PNG signature: a first piece of 5 bytes would make a
    // real PNG look unknown. A body that ends sooner is judged by decode().
    if (!t.checkedKind && t.body.size() >= 8) {
        t.checkedKind = true;
        if (imageKindOf(t.body.data(), t.body.size()) == ImageKind::Unknown) {
            t.refusal = "not a PNG or JPEG picture";
            return 0;
        }
    }
    return n;
}

// A non-zero return makes libcurl abort the transfer. The resulting error reaches nobody, since
// workerLoop() tests the same two flags before it posts.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    return t.job.cancelled.load() || t.pool.stop.load() ? 1 : 0;
}

// Checks and decodes a whole body.
WebImageResult decode(const Transfer& t) {
    WebImageResult result;
    const WebImageLimits& limits = t.pool.limits;
    if (imageKindOf(t.body.data(), t.body.size()) == ImageKind::Unknown) {
        result.error =
            t.body.empty() ? "the answer is empty, not a picture" : "not a PNG or JPEG picture";
        return result;
    }
    if (t.body.size() > static_cast<std::size_t>(INT32_MAX)) {  // cannot happen under maxBytes
        result.error = "the picture is too large";
        return result;
    }
    const int length = static_cast<int>(t.body.size());
    int width = 0, height = 0, channels = 0;
    // The header alone: the size is known before any pixel is decoded.
    if (!stbi_info_from_memory(t.body.data(), length, &width, &height, &channels)) {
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
    // The final 4 asks for RGBA whatever the file holds; `channels` still receives the file's own
    // count and is not used further.
    stbi_uc* pixels = stbi_load_from_memory(t.body.data(), length, &width, &height, &channels, 4);
    if (!pixels) {
        result.error = std::string("the picture does not decode (") + stbi_failure_reason() + ")";
        return result;
    }
    result.image.width = width;
    result.image.height = height;
    // The cast comes first so that the whole product is computed in size_t. A 1024 x 1024 picture
    // gives 4194304 bytes, copied because stb_image's buffer has to go back through
    // stbi_image_free().
    result.image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return result;
}

WebImageResult fetch(const Pool& pool, const Job& job) {
    WebImageResult result;
    const CurlLibrary& lib = curlLibrary();
    if (!lib.missing.empty()) {
        result.error = lib.missing;
        return result;
    }
    CURL* curl = lib.easyInit();
    if (!curl) {
        result.error = "the download could not be set up";
        return result;
    }
    Transfer t{pool, job, {}, {}, false, false, curl};
    char curlError[CURL_ERROR_SIZE] = {};
    const WebImageLimits& limits = pool.limits;
    const long timeoutMs = static_cast<long>(limits.timeout.count());
    lib.setopt(curl, CURLOPT_URL, job.url.c_str());
    // Without this libcurl may use signals for its timeouts, which does not suit a program with
    // several threads.
    lib.setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // curl_easy_setopt is variadic and takes a long here; the cast matters because nothing would
    // convert an int.
    lib.setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(limits.maxRedirects));
    lib.setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    lib.setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Lets libcurl refuse a too large announced length before the body arrives. A server need not
    // announce one, so onBody() counts as well.
    lib.setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    lib.setopt(curl, CURLOPT_USERAGENT, "HoopRush");
    lib.setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    lib.setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
    lib.setopt(curl, CURLOPT_WRITEDATA, &t);
    lib.setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
    lib.setopt(curl, CURLOPT_XFERINFODATA, &t);
    // The progress callback is called only with this switched off; without it neither a cancel nor
    // a shutdown would interrupt a transfer.
    lib.setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode code = lib.perform(curl);
    long status = 0;
    // Read before cleanup, which destroys the handle. `curlError` is a local array and stays
    // readable afterwards.
    lib.getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    lib.cleanup(curl);

    // Our own refusal comes first: libcurl sees it merely as a failed write, and its message would
    // hide the reason.
    if (!t.refusal.empty()) {
        result.error = t.refusal;
    } else if (code == CURLE_FILESIZE_EXCEEDED) {
        result.error = "the picture is larger than " + std::to_string(limits.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        result.error = escapedForLog(curlError[0] ? curlError : lib.strerror(code), false);
    } else if (status < 200 || status > 299) {
        result.error = statusRefusal(status);  // an answer without a body
    } else {
        return decode(t);
    }
    return result;
}

void workerLoop(const std::shared_ptr<Pool>& pool) {
    pthread_setname_np(pthread_self(), "hr-web-image");
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(pool->mutex);
            // The predicate covers spurious wake-ups and jobs queued before this worker began to
            // wait. `stopping` is tested first below, so shutdown does not work through the
            // remaining queue.
            pool->work.wait(lock, [&] { return pool->stopping || !pool->waiting.empty(); });
            if (pool->stopping) return;
            job = std::move(pool->waiting.front());
            pool->waiting.pop_front();
        }
        if (job->cancelled.load()) continue;
        const std::size_t now = pool->running.fetch_add(1) + 1;
        // Raises the maximum without a lock. If another worker changes it first, the exchange
        // reloads `most` and the loop tests again: with 3 running and 2 recorded, it stores 3
        // unless someone has already stored 3 or more.
        std::size_t most = pool->mostAtOnce.load();
        while (now > most && !pool->mostAtOnce.compare_exchange_weak(most, now)) {
        }
        WebImageResult result = fetch(*pool, *job);
        pool->running.fetch_sub(1);
        if (job->cancelled.load() || pool->stop.load()) continue;
        if (!result.ok()) result.error += ", from \"" + escapedForLog(job->url) + "\"";
        // The task checks `cancelled` again because the main loop may cancel between this post and
        // the task's run.
        pool->mainQueue->post([job, result = std::move(result)]() mutable {
            if (job->cancelled.load() || job->finished) return;
            job->finished = true;
            // Moved out before the call so the running function does not live in the Job: a
            // callback that cancels its own handle clears job->done, not the function being
            // executed.
            WebImageDownloads::Done done = std::move(job->done);
            done(result);
        });
    }
}

}  // namespace

// ---------------------------------------------------------------- WebImageDownload

WebImageDownload& WebImageDownload::operator=(WebImageDownload&& other) noexcept {
    if (this != &other) {
        // The download held so far is given up first; otherwise its callback could still run with
        // no handle left to cancel it.
        cancel();
        job_ = std::move(other.job_);
    }
    return *this;
}

void WebImageDownload::cancel() {
    if (!job_) return;
    job_->cancelled.store(true);
    job_->done = nullptr;  // main loop: releases what the callback holds at once
    job_.reset();
}

bool WebImageDownload::pending() const {
    return job_ && !job_->finished && !job_->cancelled.load();
}

// ---------------------------------------------------------------- WebImageDownloads

WebImageDownloads::WebImageDownloads(Engine& engine, WebImageLimits limits)
    : System(engine), limits_(limits), pool_(std::make_shared<Pool>()) {
    // At least one, or download() would queue jobs and never start a worker for them.
    limits_.maxTransfers = std::max(1, limits_.maxTransfers);
    // To libcurl a redirect limit of -1 means no limit, so negative values become 0.
    limits_.maxRedirects = std::max(0, limits_.maxRedirects);
    pool_->limits = limits_;
    pool_->mainQueue = &engine.mainThreadQueue();
}

WebImageDownloads::~WebImageDownloads() {
    {
        // Set under the mutex so that a worker between testing the predicate and going to sleep
        // cannot miss it. The block ends before the joins because waking workers need this mutex.
        std::lock_guard lock(pool_->mutex);
        pool_->stopping = true;
        for (auto& job : pool_->waiting)
            job->cancelled.store(true);
        pool_->waiting.clear();
    }
    // Makes onProgress() abort the transfers in progress, so the joins below need not wait for
    // their full timeout.
    pool_->stop.store(true);
    pool_->work.notify_all();
    for (std::thread& t : pool_->workers)
        t.join();
}

WebImageDownload WebImageDownloads::download(std::string url, Done done) {
    auto job = std::make_shared<Job>();
    job->url = std::move(url);
    job->done = std::move(done);
    const bool allowed =
        startsWithNoCase(job->url, "http://") || startsWithNoCase(job->url, "https://");
    if (!allowed) {
        WebImageResult result;
        result.error = job->url.empty() ? std::string("no address to download")
                                        : "only http and https addresses are downloaded (" +
                                              escapedForLog(job->url) + ")";
        // A refused address takes the same way back as a finished transfer, so the caller has its
        // handle before the callback runs and can still cancel.
        pool_->mainQueue->post([job, result = std::move(result)]() mutable {
            if (job->cancelled.load() || job->finished) return;
            job->finished = true;
            Done callback = std::move(job->done);
            callback(result);
        });
        return WebImageDownload(job);
    }
    {
        std::lock_guard lock(pool_->mutex);
        pool_->waiting.push_back(job);
    }
    // Workers start with the first downloads, up to the transfer limit.
    if (pool_->workers.size() < static_cast<std::size_t>(limits_.maxTransfers))
        pool_->workers.emplace_back([pool = pool_] { workerLoop(pool); });
    // One job, one wake-up. If the worker just started is not waiting yet, the notification is not
    // needed: it finds the job through its predicate.
    pool_->work.notify_one();
    return WebImageDownload(job);
}

std::size_t WebImageDownloads::transfersRunning() const {
    return pool_->running.load();
}

std::size_t WebImageDownloads::mostTransfersAtOnce() const {
    return pool_->mostAtOnce.load();
}

}  // namespace eng
