// The music made piece by piece: the very samples of the whole loop at every position,
// whatever the size of the reads, across the pieces' boundaries and the loop point; a
// stop flag ends the work between pieces and keeps nothing half made.
#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound/synth/music.hpp"
#include "game/sound/synth/music_stream.hpp"

namespace {

using hoop::synth::Score;
using hoop::synth::ScoreReader;
using hoop::synth::ScoreTrack;

struct TrackCase {
    const char* name;
    Score (*score)();
};
void PrintTo(const TrackCase& c, std::ostream* os) {
    *os << c.name << " track";
}

class StreamedTrack : public testing::TestWithParam<TrackCase> {
protected:
    // The whole loop is made once per track for the suite.
    static const std::vector<std::int16_t>& whole(const TrackCase& c) {
        static std::vector<std::int16_t> menu, game;
        std::vector<std::int16_t>& w = std::string(c.name) == "menu" ? menu : game;
        if (w.empty()) w = hoop::synth::renderWhole(c.score());
        return w;
    }
    // The first frame where `got` (read from loop frame `from` on) differs from the
    // whole loop, or -1.
    static long firstDifference(const std::vector<std::int16_t>& loop,
                                const std::vector<std::int16_t>& got, size_t from) {
        const size_t frames = loop.size() / 2;
        for (size_t k = 0; k < got.size() / 2; ++k) {
            size_t i = (from + k) % frames;
            if (got[2 * k] != loop[2 * i] || got[2 * k + 1] != loop[2 * i + 1])
                return static_cast<long>(k);
        }
        return -1;
    }
    std::atomic<bool> go{false};
};

TEST_P(StreamedTrack, EveryFrameEqualsTheWholeLoopAcrossPiecesAndTheLoopPoint) {
    const auto& loop = whole(GetParam());
    const size_t frames = loop.size() / 2;
    auto track = std::make_shared<ScoreTrack>(GetParam().score());
    ASSERT_EQ(track->loopFrames(), frames);
    ScoreReader reader(track);
    // Reads of awkward sizes, so that their ends fall everywhere against the pieces,
    // run once round the loop and a good way into the second time.
    const size_t sizes[] = {1, 4095, 4097, 333, 8192, 2 * hoop::synth::kPieceFrames + 1, 7};
    std::vector<std::int16_t> got;
    std::vector<std::int16_t> chunk;
    size_t n = 0;
    while (got.size() / 2 < frames + 3 * hoop::synth::kPieceFrames) {
        chunk.assign(2 * sizes[n++ % std::size(sizes)], 0);
        ASSERT_TRUE(reader.read(chunk, go));
        got.insert(got.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(firstDifference(loop, got, 0), -1);
    EXPECT_EQ(reader.position(), (got.size() / 2) % frames);
}

TEST_P(StreamedTrack, SeekingLandsOnTheSameSamplesForwardAndBack) {
    const auto& loop = whole(GetParam());
    const size_t frames = loop.size() / 2;
    auto track = std::make_shared<ScoreTrack>(GetParam().score());
    ScoreReader reader(track);
    std::vector<std::int16_t> chunk(2 * 5000);
    for (size_t to : {frames / 2 + 3, frames / 3, frames - 100, frames + 12345}) {
        SCOPED_TRACE("seek to " + std::to_string(to));
        reader.seek(to);
        ASSERT_TRUE(reader.read(chunk, go));
        EXPECT_EQ(firstDifference(loop, chunk, to % frames), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, StreamedTrack,
                         testing::Values(TrackCase{"menu", hoop::synth::menuScore},
                                         TrackCase{"game", hoop::synth::gameScore}),
                         [](const testing::TestParamInfo<TrackCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(StreamedTrackStop, MasteringStopsBetweenPiecesKeepsNothingAndCanBeginAgain) {
    auto track = std::make_shared<ScoreTrack>(hoop::synth::gameScore());
    std::atomic<bool> stop{false};
    size_t seen = 0;
    auto hook = [&](size_t done) {
        seen = done;
        if (done == 3) stop = true;
    };
    EXPECT_EQ(track->mastering(stop, hook), nullptr);
    EXPECT_EQ(seen, 3u) << "the pass went on after the stop";
    EXPECT_EQ(track->piecesRendered(), 3u);
    EXPECT_FALSE(track->mastered());

    // A reader whose stop is already set makes nothing either.
    ScoreReader reader(track);
    std::vector<std::int16_t> chunk(200);
    EXPECT_FALSE(reader.read(chunk, stop));
    EXPECT_EQ(track->piecesRendered(), 3u);

    stop = false;
    ASSERT_NE(track->mastering(stop), nullptr);
    EXPECT_TRUE(track->mastered());
    EXPECT_GT(track->piecesRendered(), 3 + track->loopFrames() / hoop::synth::kPieceFrames);
    EXPECT_TRUE(reader.read(chunk, stop));
}

}  // namespace
