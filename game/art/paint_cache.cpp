#include "game/art/paint_cache.hpp"

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/core/log.hpp"
#include "game/art/picture_store.hpp"

namespace hoop::art {
namespace {

// What a worker painting ahead hands back: the pixels, and their mipmap levels when the
// texture has mipmaps (made there rather than on the renderer's thread at the upload).
struct Painted {
    std::vector<eng::Rgba8> pixels;
    std::vector<std::vector<eng::Rgba8>> mipmaps;
};

struct Entry {
    std::shared_ptr<eng::Texture> texture;
    // A lazy entry's painter, and its pixels when a worker paints them ahead.
    TexturePaint paint;
    std::future<Painted> ahead;
};

std::map<std::string, std::shared_ptr<Entry>>& entries() {
    // Never destroyed: a worker still painting at exit must find its entry alive.
    static auto* all = new std::map<std::string, std::shared_ptr<Entry>>();
    return *all;
}

// Where painted pictures are looked for before painting them.
struct PictureFolders {
    std::optional<PictureStore> kept;  // read and written; none: nothing is kept
    std::vector<PictureStore> baked;   // read only, after `kept`
};

std::mutex storeMutex;
std::shared_ptr<const PictureFolders> stores;  // under storeMutex; null: nothing on disk

std::shared_ptr<const PictureFolders> pictureFolders() {
    std::lock_guard<std::mutex> lock(storeMutex);
    return stores;
}

std::vector<eng::Rgba8> pixelsOf(const TexturePaint& paint, const std::string& key, int w, int h) {
    const std::shared_ptr<const PictureFolders> folders = pictureFolders();
    const PictureStore* kept = folders && folders->kept ? &*folders->kept : nullptr;
    if (kept)
        if (auto pixels = kept->load(key, w, h)) return std::move(*pixels);
    if (folders)
        for (const PictureStore& baked : folders->baked)
            if (auto pixels = baked.load(key, w, h)) return std::move(*pixels);
    auto painted = paint();
    if (!painted || painted->width() != w || painted->height() != h) {
        eng::log::errorf("picture \"%s\": its painter made another size than announced",
                         key.c_str());
        return {};
    }
    std::vector<eng::Rgba8> pixels = std::move(painted->mutablePixels());
    if (kept && !kept->save(key, w, h, pixels))
        eng::log::debugf("picture \"%s\": cannot keep it in %s", key.c_str(),
                         kept->fileOf(key).parent_path().string().c_str());
    return pixels;
}

}  // namespace

void keepPicturesIn(const std::filesystem::path& folder,
                    const std::vector<std::filesystem::path>& baked) {
    const std::string stamp = PictureStore::buildStamp();
    std::shared_ptr<PictureFolders> made;
    if (!stamp.empty() && (!folder.empty() || !baked.empty())) {
        made = std::make_shared<PictureFolders>();
        if (!folder.empty()) made->kept.emplace(folder, stamp);
        for (const auto& f : baked)
            if (!f.empty()) made->baked.emplace_back(f, stamp);
    }
    std::lock_guard<std::mutex> lock(storeMutex);
    stores = std::move(made);
}

std::shared_ptr<eng::Texture> cachedTexture(const std::string& key, const TexturePaint& paint) {
    auto& all = entries();
    auto it = all.find(key);
    if (it != all.end()) return it->second->texture;
    auto entry = std::make_shared<Entry>();
    entry->texture = paint();
    // The same pixels again, should anything read them after the GPU has them.
    if (entry->texture)
        entry->texture->setRepaint([paint](std::vector<eng::Rgba8>& pixels, int w, int h) {
            auto again = paint();
            if (again && again->width() == w && again->height() == h)
                pixels = std::move(again->mutablePixels());
        });
    all.emplace(key, entry);
    return entry->texture;
}

std::shared_ptr<eng::Texture> lazyCachedTexture(const std::string& key, const TextureShape& shape,
                                                TexturePaint paint) {
    auto& all = entries();
    auto it = all.find(key);
    if (it != all.end()) return it->second->texture;
    auto entry = std::make_shared<Entry>();
    entry->paint = std::move(paint);
    std::weak_ptr<Entry> weak = entry;
    entry->texture = eng::Texture::lazyWhole(
        shape.width, shape.height, [weak, key](std::vector<eng::Rgba8>& pixels, int w, int h) {
            auto e = weak.lock();
            if (!e) return;
            if (e->ahead.valid()) {
                Painted made = e->ahead.get();
                pixels = std::move(made.pixels);
                // Called while the texture paints itself: the levels go with these pixels.
                if (!made.mipmaps.empty()) e->texture->setMipmaps(std::move(made.mipmaps));
            } else if (e->paint) {
                pixels = pixelsOf(e->paint, key, w, h);
            }
            // The painter stays: the renderer lets the pixels go once uploaded, and a
            // later read paints them again.
        });
    entry->texture->name = shape.name;
    entry->texture->filter = shape.filter;
    entry->texture->wrap = shape.wrap;
    entry->texture->texelScale = shape.texelScale;
    all.emplace(key, entry);
    return entry->texture;
}

bool pictureReady(const eng::Texture* texture) {
    if (!texture) return false;
    if (texture->painted()) return true;
    for (const auto& [key, e] : entries())
        if (e->texture.get() == texture)
            return e->ahead.valid() &&
                   e->ahead.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    return false;
}

void paintPartsAtOnce(const std::vector<std::function<void()>>& parts) {
    if (parts.empty()) return;
#ifdef __EMSCRIPTEN__
    // The browser build has one thread: a launch::async would throw (and abort the page).
    for (const auto& part : parts)
        part();
    return;
#endif
    std::vector<std::future<void>> others;
    others.reserve(parts.size() - 1);
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        others.push_back(std::async(std::launch::async, parts[i]));
    parts.back()();
    for (auto& f : others)
        f.get();
}

bool paintAhead(const eng::Texture* texture) {
#ifdef __EMSCRIPTEN__
    // One thread: every picture is painted when first read.
    (void)texture;
    return false;
#endif
    if (!texture) return false;
    auto& all = entries();
    auto it = std::find_if(all.begin(), all.end(),
                           [&](const auto& kv) { return kv.second->texture.get() == texture; });
    if (it == all.end()) return false;
    const std::string& key = it->first;
    Entry& e = *it->second;
    if (!e.paint || e.ahead.valid() || e.texture->painted()) return false;
    // The worker gets its own copy of the painter; the entry keeps one for nothing but
    // the check above.
    const bool mipmaps = e.texture->filter == eng::FilterMode::Trilinear;
    e.ahead = std::async(std::launch::async, [paint = e.paint, key, w = e.texture->width(),
                                              h = e.texture->height(), mipmaps] {
        Painted made{pixelsOf(paint, key, w, h), {}};
        if (mipmaps) made.mipmaps = eng::makeMipmaps(w, h, made.pixels);
        return made;
    });
    return true;
}

void finishPaintingAhead() {
    for (const auto& [key, e] : entries())
        if (e->ahead.valid()) e->ahead.wait();
}

}  // namespace hoop::art
