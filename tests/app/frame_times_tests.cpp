// The frame-time recorder: one line per frame with the times it was given, the scene as it
// was at that frame (not as it is when the lines are written), numbering that runs on
// across the blocks it writes out, and a clear error for a file it cannot write.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/frame_times.hpp"

namespace {

using hoop::app::FrameTimeRecorder;
using Clock = FrameTimeRecorder::Clock;
using std::chrono::microseconds;

struct Row {
    long long frame;
    double start, work, interval;
    std::string scene;
};

std::vector<Row> readRows(const std::filesystem::path& path, std::string* header = nullptr) {
    std::ifstream in(path);
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("#", 0) == 0) {
            if (header) *header = line;
            continue;
        }
        std::istringstream ls(line);
        Row r;
        ls >> r.frame >> r.start >> r.work >> r.interval >> r.scene;
        EXPECT_TRUE(ls) << "unreadable line: " << line;
        std::string extra;
        EXPECT_FALSE(ls >> extra) << "more than five fields: " << line;
        rows.push_back(r);
    }
    return rows;
}

class FrameTimes : public ::testing::Test {
protected:
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("hr-frame-times-" + std::to_string(::getpid()) + ".txt");
    void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(FrameTimes, OneLinePerFrameWithItsWorkIntervalAndScene) {
    std::string error;
    auto rec = FrameTimeRecorder::open(path.string(), error);
    ASSERT_TRUE(rec) << error;
    const Clock::time_point t0{};  // any origin: only differences are written
    std::string scene = "StartScene";
    // Frames start at 0, 16.7, 50 and 66.7 ms (one late); each works 3, 4, 20 and 2.5 ms.
    const double starts[] = {0, 16.7, 50, 66.7}, works[] = {3, 4, 20, 2.5};
    for (int i = 0; i < 4; ++i) {
        if (i == 2) scene = "GameScene";  // the name the engine holds changes in place
        auto start = t0 + microseconds(static_cast<long long>(starts[i] * 1000));
        rec->frame(start, start + microseconds(static_cast<long long>(works[i] * 1000)), scene);
    }
    EXPECT_EQ(rec->frames(), 4);
    rec.reset();  // written on destruction
    std::string header;
    auto rows = readRows(path, &header);
    EXPECT_EQ(header, "# frame start_ms work_ms interval_ms scene");
    ASSERT_EQ(rows.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const Row& r = rows[static_cast<size_t>(i)];
        EXPECT_EQ(r.frame, i);
        EXPECT_NEAR(r.start, starts[i], 1e-3);
        EXPECT_NEAR(r.work, works[i], 1e-3);
        EXPECT_NEAR(r.interval, i == 0 ? 0 : starts[i] - starts[i - 1], 1e-3);
        EXPECT_EQ(r.scene, i < 2 ? "StartScene" : "GameScene") << "frame " << i;
    }
}

TEST_F(FrameTimes, BlocksWrittenAsTheyFillKeepTheOrderAndOddNamesStayOneField) {
    std::string error;
    auto rec = FrameTimeRecorder::open(path.string(), error);
    ASSERT_TRUE(rec) << error;
    const size_t n = FrameTimeRecorder::kBlockFrames * 2 + 7;
    const std::string spaced = "Scene with spaces", empty;
    Clock::time_point t{};
    for (size_t i = 0; i < n; ++i) {
        rec->frame(t, t + microseconds(1000 + static_cast<long long>(i % 10)),
                   i == 5   ? spaced
                   : i == 6 ? empty
                            : std::string("S"));
        t += microseconds(16667);
    }
    // The first blocks are already on disk before the recorder ends.
    EXPECT_EQ(readRows(path).size(), FrameTimeRecorder::kBlockFrames * 2);
    rec.reset();
    auto rows = readRows(path);
    ASSERT_EQ(rows.size(), n);
    for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(rows[i].frame, static_cast<long long>(i));
        ASSERT_NEAR(rows[i].work, 1 + static_cast<double>(i % 10) / 1000, 1e-6) << i;
    }
    EXPECT_EQ(rows[5].scene, "Scene_with_spaces");
    EXPECT_EQ(rows[6].scene, "-");
    EXPECT_NEAR(rows[n - 1].start, static_cast<double>(n - 1) * 16.667, 1e-3);
}

TEST_F(FrameTimes, AFileThatCannotBeWrittenIsAClearError) {
    std::string error;
    auto rec = FrameTimeRecorder::open((path / "no" / "such" / "folder.txt").string(), error);
    EXPECT_FALSE(rec);
    EXPECT_NE(error.find("folder.txt"), std::string::npos) << error;
}

}  // namespace
