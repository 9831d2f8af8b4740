#pragma once
// Web download of an image: the engine's service that fetches a picture by its address
// off the main loop and hands the decoded pixels back on it.
//
//   auto& downloads = engine.addSystem<eng::WebImageDownloads>();   // app start-up
//   ...
//   eng::WebImageDownload transfer = downloads.download(url, [](eng::WebImageResult& r) {
//       if (!r.ok()) eng::log::warningf("error :%s", r.error.c_str());
//       else show(r.image);                                     // RGBA8, top row first
//   });
//   transfer.cancel();   // or let it go out of scope: the callback then never runs
//
// What is fetched, and what is refused (each refusal is an error result whose text says
// why; outside text in it, the address or the server's words, has its control characters
// escaped):
// - only http:// and https:// addresses, redirects followed at most `maxRedirects` times
//   and only to http or https (a redirect to file: or anything else fails);
// - the whole transfer within `timeout`; at most `maxBytes` of body (a longer one is cut
//   off as soon as it passes the limit);
// - only answers 200 to 299; only PNG and JPEG, recognised from the first bytes as they
//   arrive (anything else stops the transfer there), and only pictures of at most
//   `maxWidth` x `maxHeight` pixels, read from the picture's header before a single
//   pixel is decoded; then decoded (stb_image) to 8-bit RGBA.
//
// Threads: download() and cancel() on the main loop only. At most `maxTransfers`
// transfers run at once, on worker threads of the service; the rest wait their turn in
// order. Each result is posted to the engine's main-thread queue, so the callback runs
// on the main loop, never inside download() (a refused address too). A cancelled
// download (or one whose WebImageDownload was destroyed) never calls back; a transfer
// that was running stops within a fraction of a second. Destroying the service cancels
// everything and waits for its workers.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace eng {

struct WebImageLimits {
    std::size_t maxBytes = 1024 * 1024;
    int maxWidth = 1024;
    int maxHeight = 1024;
    std::chrono::milliseconds timeout{5000};
    int maxRedirects = 3;
    int maxTransfers = 4;
};

// Decoded pixels: 4 bytes (R, G, B, A) per pixel, rows from the top.
struct WebImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct WebImageResult {
    std::string error;  // empty on success
    WebImage image;
    bool ok() const { return error.empty(); }
};

namespace web_image_detail {
struct Job;
struct Pool;
}  // namespace web_image_detail

// One download in flight: move-only; cancels it when destroyed. Empty when default-made.
class WebImageDownload {
public:
    WebImageDownload() = default;
    WebImageDownload(WebImageDownload&&) noexcept = default;
    WebImageDownload& operator=(WebImageDownload&& other) noexcept;
    WebImageDownload(const WebImageDownload&) = delete;
    WebImageDownload& operator=(const WebImageDownload&) = delete;
    ~WebImageDownload() { cancel(); }

    // The callback will not run (main loop). Nothing happens when it already has run.
    void cancel();
    // Started and neither finished (its callback run) nor cancelled.
    bool pending() const;

private:
    friend class WebImageDownloads;
    explicit WebImageDownload(std::shared_ptr<web_image_detail::Job> job) : job_(std::move(job)) {}
    std::shared_ptr<web_image_detail::Job> job_;
};

class WebImageDownloads : public System {
public:
    using Done = std::function<void(WebImageResult&)>;

    explicit WebImageDownloads(Engine& engine, WebImageLimits limits = {});
    ~WebImageDownloads() override;

    // Starts fetching `url`; `done` runs on the main loop with the picture or the error.
    [[nodiscard]] WebImageDownload download(std::string url, Done done);

    const WebImageLimits& limits() const { return limits_; }
    // Transfers running now, and the most that ever ran at once (any thread; snapshots).
    std::size_t transfersRunning() const;
    std::size_t mostTransfersAtOnce() const;

private:
    WebImageLimits limits_;
    std::shared_ptr<web_image_detail::Pool> pool_;
};

// What the first bytes of a file say it is: PNG (8-byte signature) or JPEG (FF D8 FF);
// Unknown for anything else, and for fewer bytes than the signature needs.
enum class ImageKind : std::uint8_t { Unknown, Png, Jpeg };
ImageKind imageKindOf(const std::uint8_t* bytes, std::size_t size);

// `text` fit for a log line: control characters escaped (\n, \t, \x1b...), and with
// `forQuotes` also '"' and '\' (for text shown between quotes); cut to `maxBytes` with
// "..." when longer.
std::string escapedForLog(std::string_view text, bool forQuotes = true, std::size_t maxBytes = 200);

}  // namespace eng
