#pragma once
// Generated pictures are pure functions of their look, so one process paints each once
// and every engine of the run (each test builds its own) shares the pixels. Main thread
// only, like all resource access.
//
//   auto t = cachedTexture("floor/planks", [] { return paintFloorTexture(...); });  // now
//   auto t = lazyCachedTexture("ball/classic", {256, 128, "classic", ...}, paint);  // later
//   paintAhead(t.get());          // start painting it on a worker
//   keepPicturesIn(dataDir / "pictures", {bakedDir});   // lazy pictures kept on disk
//
// A lazy cached texture knows its size and settings at once and is painted the first time
// its pixels are read (a draw, a picture made from it): a headless run draws nothing and
// paints nothing. paintAhead() has a worker paint it instead, so that first read only
// takes the finished pixels (or waits for what is left). A painter that may be painted
// ahead must be safe on another thread: it reads nothing but its look and writes only the
// texture it makes (every painter of game/art does so).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.hpp"

namespace hoop::art {

using TexturePaint = std::function<std::shared_ptr<eng::Texture>()>;

std::shared_ptr<eng::Texture> cachedTexture(const std::string& key, const TexturePaint& paint);

// What a lazy texture is before its pixels exist: the painter's texture must match.
struct TextureShape {
    int width = 1, height = 1;
    std::string name;
    eng::FilterMode filter = eng::FilterMode::Trilinear;
    eng::WrapMode wrap = eng::WrapMode::Clamp;
    float texelScale = 1.0f;  // see Texture::texelScale
};

std::shared_ptr<eng::Texture> lazyCachedTexture(const std::string& key, const TextureShape& shape,
                                                TexturePaint paint);

// Whether the texture's pixels can be read without painting or waiting: painted already,
// or a worker painting it ahead is done. False for a lazy texture nothing paints ahead.
bool pictureReady(const eng::Texture* texture);

// From now on a lazy cached texture is first looked for in `folder` (picture_store.hpp:
// stamped with this build, so other code paints afresh), then in each of `baked` in
// turn (read only: the pictures this build painted when it was built, installed with
// it), and painted only when none has it; a painted one is kept in `folder`. An empty
// folder (the default) keeps nothing. Call before any painting starts.
void keepPicturesIn(const std::filesystem::path& folder,
                    const std::vector<std::filesystem::path>& baked = {});

// Runs the parts of one picture at the same time, each but the last on a thread of its
// own (the caller paints the last), and returns once all are done: a picture that is a
// few large pieces (lettering, a backdrop) is ready in the time of its largest. The parts
// must write disjoint pixels of textures that are not lazy, and read nothing another
// part writes.
void paintPartsAtOnce(const std::vector<std::function<void()>>& parts);

// Starts painting a lazy cached texture on a worker; false (nothing done) when it is no
// lazy cached texture or is painted or being painted already.
bool paintAhead(const eng::Texture* texture);

// Waits for every picture being painted on a worker. Call it before leaving main: a
// worker still painting while the program's statics are torn down would read freed ones.
void finishPaintingAhead();

}  // namespace hoop::art
