// Animation budget: 50 rigs of 20 bones, as a skeleton is animated: every bone turned by a
// smooth track, each limb's root also moved; all playing, one headless engine frame at a
// time (a second case moves every bone as well). Target: at most 20 us per frame and
// no heap allocation in steady play.
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.hpp"
#include "engine/anim/animation.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"

namespace {

constexpr int kRigs = 50;
constexpr int kBones = 20;  // four limbs of five bones under each rig's root

std::string boneName(int limb, int depth) {
    char name[16];
    std::snprintf(name, sizeof name, "L%d_%d", limb, depth);
    return name;
}

std::string bonePath(int bone) {
    std::string path;
    for (int depth = 0; depth <= bone % 5; ++depth) {
        if (!path.empty()) path += '/';
        path += boneName(bone / 5, depth);
    }
    return path;
}

eng::AnimClipPtr danceClip(bool moveEveryBone) {
    eng::ClipBuilder b("dance");
    for (int bone = 0; bone < kBones; ++bone) {
        std::vector<eng::Key3> turn, move;
        for (int k = 0; k <= 8; ++k) {
            float t = 0.5f * static_cast<float>(k);
            float a = static_cast<float>((bone * 7 + k * 13) % 60) - 30;
            turn.push_back({t, {a, a * 0.5f, -a}});
            move.push_back({t, {0, 0.3f + 0.01f * a, 0}});
        }
        b.rotation(bonePath(bone), turn, eng::Interpolation::Smooth);
        if (moveEveryBone || bone % 5 == 0)
            b.position(bonePath(bone), move, eng::Interpolation::Linear);
    }
    return b.build();
}

void BM_Animation50Rigs20Bones(benchmark::State& state) {
    eng::Engine engine;
    eng::AnimClipPtr clip = danceClip(state.range(0) != 0);
    std::vector<eng::Animation*> players;
    for (int r = 0; r < kRigs; ++r) {
        eng::Object& rig = engine.createObject("Rig");
        for (int limb = 0; limb < 4; ++limb) {
            eng::Object* parent = &rig;
            for (int depth = 0; depth < 5; ++depth)
                parent = &engine.createObject(boneName(limb, depth), parent);
        }
        auto& anim = rig.addComponent<eng::Animation>();
        anim.addClip(clip);
        anim.play("dance");
        players.push_back(&anim);
    }
    for (int i = 0; i < 30; ++i)
        engine.frame();  // warm up: starts, bindings

    hr::bench::AllocCounter allocs;
    for (auto _ : state) {
        engine.frame();
        for (eng::Animation* a : players)
            if (!a->isPlaying()) a->play("dance");
    }
    state.counters["allocs/iter"] = allocs.perIteration(state);
    state.counters["tracks"] = static_cast<double>(kRigs * clip->tracks().size());
}
// 0: turns on every bone, moves on limb roots (24 tracks a rig); 1: both on every bone (40).
BENCHMARK(BM_Animation50Rigs20Bones)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
