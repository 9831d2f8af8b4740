// shot_map: the court's shot map as a picture. For each window size, a ball resting in the
// middle of the front line is pressed where it is drawn and flicked through the engine's
// scripted input (the path a finger takes) by an upward move (a share of the screen's
// height) and a sideways error (a share of its width); each throw's outcome is one cell:
// clean, off the rim, off the board, short, or long / wide. The same shot rig as the
// ShotMap test (tests/support/shot_rig.hpp).
//
//   shot_map --out docs/feel-shot-map.png [--size 540x960 --size 1080x2340]
//
// Each size is swept in a process of its own, side by side. It prints the maps as text
// too (rows from the top: the longest flicks first).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/render/gl/font.hpp"
#include "engine/render/gl/png_writer.hpp"
#include "game/art/palette.hpp"
#include "tests/support/shot_rig.hpp"

namespace {

using eng::Color;
using eng::Rect;
using hr::test::Outcome;
namespace palette = hoop::art::palette;

// The sweep: upward move 0 .. 70 % of the height, sideways error -40 .. +40 % of the width.
constexpr int kRows = 29;
constexpr float kUpStep = 0.025f;
constexpr int kColumns = 33;
constexpr float kSideStep = 0.025f;

float upAt(int row) {
    return static_cast<float>(row) * kUpStep;
}
float sideAt(int column) {
    return static_cast<float>(column - kColumns / 2) * kSideStep;
}

// One size's map: kRows strings of kColumns outcome marks, row 0 the shortest flicks.
using Map = std::vector<std::string>;

bool sweep(eng::ScreenSize size, Map& map) {
    hr::test::ShotRig rig(size);
    if (!rig.setUp()) return false;
    const float widthOverHeight = static_cast<float>(size.width) / static_cast<float>(size.height);
    map.assign(kRows, std::string(kColumns, '?'));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // The rig's sideways move is in screen heights.
            const hr::test::ShotResult shot =
                rig.shoot({.up = upAt(r), .side = sideAt(c) * widthOverHeight});
            map[static_cast<size_t>(r)][static_cast<size_t>(c)] =
                hr::test::outcomeMark(shot.outcome);
        }
    return true;
}

// Sweeps in a child process; the parent reads the marks back from a pipe.
struct Job {
    eng::ScreenSize size;
    pid_t pid = -1;
    int fd = -1;
    Map map;
};

bool start(Job& job) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    job.pid = fork();
    if (job.pid < 0) return false;
    if (job.pid == 0) {
        close(fds[0]);
        Map map;
        std::string out;
        if (sweep(job.size, map))
            for (const std::string& row : map)
                out += row;
        const char* p = out.data();
        size_t left = out.size();
        while (left > 0) {
            const ssize_t n = write(fds[1], p, left);
            if (n <= 0) _exit(1);
            p += n;
            left -= static_cast<size_t>(n);
        }
        _exit(out.empty() ? 1 : 0);
    }
    close(fds[1]);
    job.fd = fds[0];
    return true;
}

bool finish(Job& job) {
    std::string in;
    char buf[4096];
    ssize_t n;
    while ((n = read(job.fd, buf, sizeof buf)) > 0)
        in.append(buf, static_cast<size_t>(n));
    close(job.fd);
    int status = 0;
    waitpid(job.pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || in.size() != kRows * kColumns)
        return false;
    for (int r = 0; r < kRows; ++r)
        job.map.push_back(in.substr(static_cast<size_t>(r * kColumns), kColumns));
    return true;
}

// ---------------------------------------------------------------- the picture

struct Kind {
    char mark;
    const char* label;
    Color colour;
};
const Kind kKinds[] = {
    {'3', "clean (3)", palette::kUiGreen},
    {'2', "off the rim (2)", palette::kUiYellow},
    {'B', "off the board (2)", palette::kUiOrange},
    {'.', "miss, short of the hoop", palette::kUiRim},
    {'x', "miss off the hoop, or past it", palette::kMedalSilverDeep},
};

Color colourOf(char mark) {
    for (const Kind& k : kKinds)
        if (k.mark == mark) return k.colour;
    return palette::kRingOrange;
}

class Canvas {
public:
    Canvas(int w, int h, Color background) : w_(w), h_(h), px_(static_cast<size_t>(w * h)) {
        fill({0, 0, static_cast<float>(w), static_cast<float>(h)}, background);
    }
    // y up from the bottom row, as the PNG writer takes the rows.
    void fill(Rect r, Color c) {
        for (int y = std::max(0, static_cast<int>(r.y));
             y < std::min(h_, static_cast<int>(r.y + r.height)); ++y)
            for (int x = std::max(0, static_cast<int>(r.x));
                 x < std::min(w_, static_cast<int>(r.x + r.width)); ++x)
                blend(x, y, c, c.a);
    }
    void text(const std::string& s, Rect box, float size, Color c, eng::HAlign h,
              eng::FontWeight weight = eng::FontWeight::Regular) {
        eng::TextStyle style;
        style.size = size;
        style.color = c;
        style.hAlign = h;
        style.vAlign = eng::VAlign::Middle;
        style.weight = weight;
        std::vector<eng::gl::GlyphQuad> quads;
        const auto* atlas = fonts_.layout(s, box, style, quads);
        if (!atlas || !*atlas) return;
        for (const auto& q : quads)
            for (int y = static_cast<int>(std::floor(q.rect.y));
                 y < static_cast<int>(std::ceil(q.rect.y + q.rect.height)); ++y)
                for (int x = static_cast<int>(std::floor(q.rect.x));
                     x < static_cast<int>(std::ceil(q.rect.x + q.rect.width)); ++x) {
                    if (x < 0 || y < 0 || x >= w_ || y >= h_) continue;
                    const float u = q.uv.x + (static_cast<float>(x) + 0.5f - q.rect.x) /
                                                 q.rect.width * q.uv.width;
                    const float v = q.uv.y + (static_cast<float>(y) + 0.5f - q.rect.y) /
                                                 q.rect.height * q.uv.height;
                    blend(x, y, c, (*atlas)->sample(u, v).a);
                }
    }
    bool save(const std::string& path, std::string& error) const {
        std::vector<eng::Rgba8> out;
        out.reserve(px_.size());
        for (const Color& c : px_)
            out.push_back(eng::toRgba8(c.withAlpha(1)));
        return eng::render::writePng(path, w_, h_, out, &error);
    }

private:
    void blend(int x, int y, Color c, float a) {
        Color& d = px_[static_cast<size_t>(y * w_ + x)];
        d = eng::lerp(d, c.withAlpha(1), eng::clamp01(a));
    }
    int w_, h_;
    std::vector<Color> px_;
    eng::gl::FontLibrary fonts_;
};

constexpr int kCell = 20, kGap = 2, kPitch = kCell + kGap;
constexpr int kPanelW = 96 + kColumns * kPitch + 24;
constexpr int kGridH = kRows * kPitch;
constexpr int kBottom = 150;  // legend and the x axis' labels
constexpr int kTop = 110;     // title

std::string percent(float f) {
    char b[16];
    std::snprintf(b, sizeof b, "%+.0f%%", f * 100);
    if (std::fabs(f) < 1e-4f) return "0";
    return b;
}

void drawPanel(Canvas& cv, int x0, const Job& job) {
    const Color text = palette::kUiText, dim = palette::kUiTextDim;
    const float gx = static_cast<float>(x0 + 96), gy = kBottom;
    char title[64];
    std::snprintf(title, sizeof title, "%d x %d", job.size.width, job.size.height);
    cv.text(title, {gx, gy + kGridH + 8, kColumns * kPitch, 40}, 30, text, eng::HAlign::Center,
            eng::FontWeight::Bold);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            cv.fill({gx + static_cast<float>(c * kPitch), gy + static_cast<float>(r * kPitch),
                     kCell, kCell},
                    colourOf(job.map[static_cast<size_t>(r)][static_cast<size_t>(c)]));
    // The y axis: every 10 % of the height.
    for (int r = 0; r < kRows; r += 4)
        cv.text(std::to_string(static_cast<int>(std::lround(upAt(r) * 100))) + "%",
                {static_cast<float>(x0), gy + static_cast<float>(r * kPitch) - 8, 86, 36}, 22, dim,
                eng::HAlign::Right);
    // The x axis: every 10 % of the width.
    for (int c = 0; c < kColumns; c += 4)
        cv.text(percent(sideAt(c)),
                {gx + static_cast<float>(c * kPitch) - 30, gy - 40, kCell + 60, 32}, 22, dim,
                eng::HAlign::Center);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = "feel-shot-map.png";
    std::vector<eng::ScreenSize> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        int w = 0, h = 0;
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--size" && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 &&
                   h <= 8192) {
            sizes.push_back({w, h});
            ++i;
        } else {
            std::fprintf(stderr, "usage: shot_map [--out FILE.png] [--size WxH]...\n");
            return 2;
        }
    }
    if (sizes.empty()) sizes = {{540, 960}, {1080, 2340}};
    setenv("HOOPRUSH_LOG", "warning", 0);  // the scene's info lines, once a throw, say nothing here

    std::vector<Job> jobs;
    for (eng::ScreenSize s : sizes)
        jobs.push_back({s});
    for (Job& j : jobs)
        if (!start(j)) {
            std::fprintf(stderr, "shot_map: cannot start a sweep: %s\n", std::strerror(errno));
            return 1;
        }
    bool ok = true;
    for (Job& j : jobs)
        if (!finish(j)) {
            std::fprintf(stderr, "shot_map: the sweep at %dx%d failed\n", j.size.width,
                         j.size.height);
            ok = false;
        }
    if (!ok) return 1;

    for (const Job& j : jobs) {
        std::printf(
            "%dx%d: upward move (%% of the height, rows) x sideways error (%% of the "
            "width, %+.0f .. %+.0f)\n",
            j.size.width, j.size.height, sideAt(0) * 100, sideAt(kColumns - 1) * 100);
        for (int r = kRows - 1; r >= 0; --r)
            std::printf("  %4.1f%%  %s\n", upAt(r) * 100, j.map[static_cast<size_t>(r)].c_str());
    }

    const int width = static_cast<int>(jobs.size()) * kPanelW + 40;
    const int height = kBottom + kGridH + 60 + kTop;
    Canvas cv(width, height, palette::kUiNavyDeep);
    cv.text("Shot map: a flick from the front ball",
            {0, static_cast<float>(height - 62), static_cast<float>(width), 50}, 38,
            palette::kUiYellow, eng::HAlign::Center, eng::FontWeight::Bold);
    cv.text(
        "rows: upward move (share of the screen's height)    columns: sideways error (share of its "
        "width)",
        {0, static_cast<float>(height - 100), static_cast<float>(width), 32}, 20,
        palette::kUiTextDim, eng::HAlign::Center);
    for (size_t i = 0; i < jobs.size(); ++i)
        drawPanel(cv, 20 + static_cast<int>(i) * kPanelW, jobs[i]);
    // The legend.
    float lx = 40;
    for (const Kind& k : kKinds) {
        cv.fill({lx, 36, 26, 26}, k.colour);
        cv.text(k.label, {lx + 34, 30, 220, 38}, 22, palette::kUiText, eng::HAlign::Left);
        lx += 40 + 12.5f * static_cast<float>(std::strlen(k.label)) + 30;
    }
    std::string error;
    if (!cv.save(out, error)) {
        std::fprintf(stderr, "shot_map: %s\n", error.c_str());
        return 1;
    }
    std::printf("shot_map: wrote %s (%d x %d)\n", out.c_str(), width, height);
    return 0;
}
