// The engine's picture downloads against a local HTTP server the test starts itself:
// what is fetched and decoded, what is refused and why, how many run at once, and that
// a cancelled download never calls back.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "engine/io/web_image.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/picture_server.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using namespace std::chrono_literals;

// Top-left red, top-right green, bottom-left blue, the rest grey with a little alpha.
std::uint32_t corners(int x, int y, int w, int h) {
    // The value packs as 0xRRGGBBAA, so 0xff0000ff is opaque red and reads back as the bytes 255,
    // 0, 0, 255. Three different corners make a flipped, mirrored or turned picture fail a check.
    if (x == 0 && y == 0) return 0xff0000ff;
    if (x == w - 1 && y == 0) return 0x00ff00ff;
    if (x == 0 && y == h - 1) return 0x0000ffff;
    // Colour and alpha are both 128 here; a decoder that multiplied colour by alpha would give
    // about 64 instead, since 128 * 128 / 255 is 64.
    return 0x80808080;
}

// What a server-side GET answers, read with libcurl directly (for the server's counters).
std::string plainGet(const std::string& url) {
    std::string body;
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
    // The unary plus turns the lambda into a plain function pointer, which a variadic call such as
    // curl_easy_setopt does not do by itself. Returning s * n tells libcurl that every byte was
    // taken; a smaller count would abort the transfer.
    curl_easy_setopt(
        c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* out) {
            static_cast<std::string*>(out)->append(d, s * n);
            return s * n;
        });
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(c);
    curl_easy_cleanup(c);
    return body;
}

// Each test gets its own server, filled with the same set of good, oversized and broken files. The
// tests add the download service themselves, because some need other limits or a shorter life than
// the engine's.
class WebImages : public hr::test::SceneTest {
protected:
    // Width and height differ so that swapping them, or using the wrong one as the row stride,
    // cannot go unnoticed.
    static constexpr int kW = 24, kH = 16;

    WebImages() {
        server.writeFile("good.png",
                         hr::test::encodePng(kW, kH, hr::test::rgbaPixels(kW, kH, [](int x, int y) {
                                                 return corners(x, y, kW, kH);
                                             })));
        // One flat colour, because JPEG is lossy and sharp edges could move the decoded values
        // further than the tolerance of 6 allows.
        server.writeFile("good.jpg",
                         hr::test::encodeJpeg(32, 8, hr::test::rgbaPixels(32, 8, [](int, int) {
                                                  return 0x2060c0ffu;
                                              })));
        // Noise hardly compresses, so 600 x 600 pixels come out above 1048576 bytes while both
        // sides stay under 1024: the byte limit has to be what refuses it.
        server.writeFile("big.png", hr::test::encodePng(
                                        600, 600, hr::test::rgbaPixels(600, 600, hr::test::noise)));
        server.writeFile("wide.png", hr::test::encodePng(
                                         1025, 2, hr::test::rgbaPixels(1025, 2, hr::test::noise)));
        server.writeFile("tall.jpg", hr::test::encodeJpeg(
                                         4, 1100, hr::test::rgbaPixels(4, 1100, hr::test::noise)));
        server.writeFile("text.png", std::string("<html>not a picture at all</html>\n"));
        server.writeFile("empty.png", std::string());
        // A PNG signature over garbage: passes the first look, fails the header read.
        std::string damaged = "\x89PNG\r\n\x1a\n";
        damaged += std::string(64, 'z');
        server.writeFile("damaged.png", damaged);
    }

    // Runs frames (real time passing) until `done` holds, for at most `limit`.
    bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is tested before the clock, so something already true returns without
        // running a frame, and a result that arrives in the last frame still counts.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    // Downloads one address and waits for its result.
    std::optional<eng::WebImageResult> fetch(eng::WebImageDownloads& downloads,
                                             const std::string& url) {
        // Both locals are declared before the handle, so the handle is destroyed first; that
        // cancels a download still pending after a timeout, and its callback cannot write to
        // locals that are gone.
        std::optional<eng::WebImageResult> got;
        int calls = 0;
        auto transfer = downloads.download(url, [&](eng::WebImageResult& r) {
            ++calls;
            got = std::move(r);
        });
        EXPECT_EQ(calls, 0) << "called back inside download()";
        // ADD_FAILURE rather than ASSERT, since ASSERT returns without a value and this function
        // has one to return. The caller then sees an empty optional.
        if (!waitFor([&] { return got.has_value(); })) ADD_FAILURE() << "no result for " << url;
        step(3);
        EXPECT_LE(calls, 1);
        EXPECT_FALSE(transfer.pending());
        return got;
    }

    hr::test::PictureServer server;
};

TEST_F(WebImages, APngArrivesDecodedWithItsTopRowFirst) {
    ASSERT_TRUE(server.running()) << server.problem();
    auto& downloads = engine.addSystem<eng::WebImageDownloads>();
    auto got = fetch(downloads, server.url("/files/good.png"));
    ASSERT_TRUE(got && got->ok()) << (got ? got->error : "none");
    ASSERT_EQ(got->image.width, kW);
    ASSERT_EQ(got->image.height, kH);
    ASSERT_EQ(got->image.rgba.size(), static_cast<size_t>(kW * kH * 4));
    // Pixels are four bytes each, row after row from the top: (5, 5) starts at byte (5 * 24 + 5) *
    // 4 = 500.
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &got->image.rgba[(static_cast<size_t>(y) * kW + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(at(kW - 1, 0), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(at(0, kH - 1), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(at(5, 5), (std::vector<int>{128, 128, 128, 128}));
}

TEST_F(WebImages, AJpegArrivesDecodedAndAfterThreeRedirectsToo) {
    ASSERT_TRUE(server.running()) << server.problem();
    auto& downloads = engine.addSystem<eng::WebImageDownloads>();
    // Three redirects is the most that is followed; the refusals below cover four.
    for (const char* path : {"/files/good.jpg", "/redirect/3/good.jpg", "/stream/good.jpg"}) {
        SCOPED_TRACE(path);
        auto got = fetch(downloads, server.url(path));
        ASSERT_TRUE(got && got->ok()) << (got ? got->error : "none");
        EXPECT_EQ(got->image.width, 32);
        EXPECT_EQ(got->image.height, 8);
        // Pixel (7, 3), at byte (3 * 32 + 7) * 4 = 412. Its colour is checked within 6 steps
        // because of the lossy coding, while alpha is exact: JPEG has none, so it decodes as
        // opaque.
        const std::uint8_t* p = &got->image.rgba[(3 * 32 + 7) * 4];
        EXPECT_NEAR(p[0], 0x20, 6);
        EXPECT_NEAR(p[1], 0x60, 6);
        EXPECT_NEAR(p[2], 0xc0, 6);
        EXPECT_EQ(p[3], 255);
    }
}

struct RefusalCase {
    const char* name;
    std::string path;  // on the local server; a whole address when it has a scheme
    std::string reason;
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class WebImageRefusals : public WebImages, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WebImageRefusals, FailWithTheReasonAndNoPixels) {
    const RefusalCase& c = GetParam();
    ASSERT_TRUE(server.running()) << server.problem();
    auto& downloads = engine.addSystem<eng::WebImageDownloads>();
    // The colon of a scheme marks a whole address, which goes out as it is. So does the empty
    // path: put behind the server's address it would no longer be empty.
    const std::string url =
        c.path.find(':') != std::string::npos || c.path.empty() ? c.path : server.url(c.path);
    auto got = fetch(downloads, url);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok());
    EXPECT_NE(got->error.find(c.reason), std::string::npos) << got->error;
    EXPECT_TRUE(got->image.rgba.empty());
    EXPECT_EQ(got->error.find('\n'), std::string::npos);
}

// Limits are tested from just outside: 1025 pixels against 1024, four redirects against three. The
// redirect to a file address begins as plain http, so the check of the first address lets it
// through and libcurl refuses it at the redirect; that row and the one with four redirects expect
// libcurl's own wording.
const RefusalCase kRefusals[] = {
    {"NotFound", "/files/missing.png", "the server answered HTTP 404"},
    {"OverOneMebibyte", "/files/big.png", "larger than 1048576 bytes"},
    {"OverOneMebibyteWithoutALength", "/stream/big.png", "larger than 1048576 bytes"},
    {"WiderThan1024", "/files/wide.png", "1025 x 2 pixels, more than 1024 x 1024"},
    {"TallerThan1024", "/files/tall.jpg", "4 x 1100 pixels, more than 1024 x 1024"},
    {"TextNotAPicture", "/files/text.png", "not a PNG or JPEG picture"},
    {"EmptyAnswer", "/files/empty.png", "empty, not a picture"},
    {"DamagedHeader", "/files/damaged.png", "header does not read"},
    {"RedirectToAFileAddress", "/to-file", "Protocol \"file\" not supported"},
    {"FourRedirects", "/redirect/4/good.png", "Maximum (3) redirects followed"},
    {"FileAddress", "file:///etc/hostname", "only http and https addresses"},
    {"FtpAddress", "ftp://127.0.0.1/good.png", "only http and https addresses"},
    {"ControlCharactersAreEscaped", "gopher://a\nb\x1b", "gopher://a\\nb\\x1b"},
    {"NoAddress", "", "no address to download"},
};
INSTANTIATE_TEST_SUITE_P(Table, WebImageRefusals, ::testing::ValuesIn(kRefusals),
                         hr::test::CaseName());

TEST_F(WebImages, ASlowServerFailsAtTheFiveSecondTimeout) {
    ASSERT_TRUE(server.running()) << server.problem();
    auto& downloads = engine.addSystem<eng::WebImageDownloads>();
    // Pins the default, which the rest relies on: 5 s is well inside the 30 s that fetch waits.
    ASSERT_EQ(downloads.limits().timeout, 5000ms);
    const auto start = std::chrono::steady_clock::now();
    auto got = fetch(downloads, server.url("/slow"));  // the server stays silent for 30 s
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok());
    EXPECT_NE(got->error.find("timed out"), std::string::npos) << got->error;
    // Ended by our timeout, not by the server (no timing claim beyond that).
    EXPECT_LT(std::chrono::steady_clock::now() - start, 29s);
}

TEST_F(WebImages, AtMostFourTransfersRunAtOnceAndAllFinish) {
    ASSERT_TRUE(server.running()) << server.problem();
    auto& downloads = engine.addSystem<eng::WebImageDownloads>();
    constexpr int kCount = 12;
    int ok = 0, failed = 0;
    std::vector<eng::WebImageDownload> transfers;
    for (int i = 0; i < kCount; ++i)
        transfers.push_back(
            downloads.download(server.url("/hold/200/good.png"),
                               [&](eng::WebImageResult& r) { ++(r.ok() ? ok : failed); }));
    ASSERT_TRUE(waitFor([&] { return ok + failed == kCount; }));
    EXPECT_EQ(ok, kCount);
    // At least one proves that the counter moves at all; the server's own count below checks the
    // limit from the other side.
    EXPECT_GE(downloads.mostTransfersAtOnce(), 1u);
    EXPECT_LE(downloads.mostTransfersAtOnce(), 4u);
    const std::string stats = plainGet(server.url("/stats"));
    ASSERT_TRUE(stats.starts_with("most=")) << stats;
    // The number starts after the five characters of most=, and stoi stops at the first character
    // that is not a digit.
    EXPECT_LE(std::stoi(stats.substr(5)), 4) << stats;
}

TEST_F(WebImages, ACancelledDownloadNeverCallsBackAndItsTransferStops) {
    ASSERT_TRUE(server.running()) << server.problem();
    eng::WebImageLimits limits;
    limits.timeout = 120s;  // only the cancellation can end the transfer in time
    auto& downloads = engine.addSystem<eng::WebImageDownloads>(limits);
    int calls = 0;
    auto running = downloads.download(server.url("/slow"), [&](eng::WebImageResult&) { ++calls; });
    // Waiting for the start makes the cancel hit a transfer in progress, not one still in the
    // queue.
    ASSERT_TRUE(waitFor([&] { return downloads.transfersRunning() == 1; }));
    EXPECT_TRUE(running.pending());
    running.cancel();
    EXPECT_FALSE(running.pending());
    // The server would answer after 30 s; the cancelled transfer stops long before.
    EXPECT_TRUE(waitFor([&] { return downloads.transfersRunning() == 0; }, 20s));

    // Destroyed before it started, or after its result was posted but before it ran.
    {
        auto dropped = downloads.download(server.url("/files/good.png"),
                                          [&](eng::WebImageResult&) { ++calls; });
    }
    auto late =
        downloads.download(server.url("/files/good.png"), [&](eng::WebImageResult&) { ++calls; });
    // No frame runs meanwhile, so the posted result waits in the main loop's queue.
    for (int i = 0; i < 15000 && engine.mainThreadQueue().pending() == 0; ++i)
        std::this_thread::sleep_for(2ms);
    // The loop above gives up after 15000 waits of 2 ms, about 30 s. Unless a result is queued by
    // now, the cancel below would not test the late case.
    ASSERT_GT(engine.mainThreadQueue().pending(), 0u);
    late = eng::WebImageDownload();  // moving another in cancels this one
    step(5);
    EXPECT_EQ(calls, 0);
}

TEST_F(WebImages, DestroyingTheServiceCancelsEverythingItHolds) {
    ASSERT_TRUE(server.running()) << server.problem();
    int calls = 0;
    std::vector<eng::WebImageDownload> transfers;
    {
        eng::WebImageLimits limits;
        limits.timeout = 120s;
        // Built on the stack instead of with addSystem, so the closing brace destroys it while the
        // engine and the handles live on.
        eng::WebImageDownloads downloads(engine, limits);
        for (int i = 0; i < 8; ++i)  // four running against the silent server, four waiting
            transfers.push_back(
                downloads.download(server.url("/slow"), [&](eng::WebImageResult&) { ++calls; }));
        ASSERT_TRUE(waitFor([&] { return downloads.transfersRunning() == 4; }));
    }  // returns without waiting for the server
    step(5);
    EXPECT_EQ(calls, 0);
    transfers.clear();  // handles that outlive their service are harmless
}

}  // namespace
