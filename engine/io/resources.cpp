/*
 * Serves assets by path from two separate caches. Text is read from disk on first request and kept
 * in texts_, failures included, until the folder changes. Typed objects sit in typed_, stored
 * ready or with a maker that lookup runs through materialise on first use. No lock guards either
 * map.
 */
#include "engine/io/resources.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/log.hpp"

namespace eng {

namespace fs = std::filesystem;

Resources::Resources(fs::path assetsDir) : assetsDir_(std::move(assetsDir)) {
    // Joined prefix and name keys of up to 256 characters then fit without allocating.
    scratch_.reserve(256);
}

void Resources::setAssetsDir(fs::path dir) {
    assetsDir_ = std::move(dir);
    // Hits and remembered misses belong to the old folder; pointers text() returned earlier end
    // here.
    texts_.clear();
}

bool Resources::checkAssetsDir() const {
    std::error_code ec;
    if (fs::is_directory(assetsDir_, ec)) return true;
    log::errorf("assets folder not found: %s (run from the repository root or pass --assets DIR)",
                fs::absolute(assetsDir_, ec).string().c_str());
    return false;
}

std::optional<fs::path> Resources::textFile(std::string_view path) const {
    std::error_code ec;
    for (const char* ext : {".json", ".txt", ""}) {
        // The extension is appended, not replaced, so "v1.2" tries "v1.2.json".
        fs::path p = assetsDir_ / (std::string(path) + ext);
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

const std::string* Resources::text(std::string_view path) {
    auto it = texts_.find(path);
    if (it != texts_.end()) return it->second ? &*it->second : nullptr;

    std::optional<std::string> content;
    if (auto file = textFile(path)) {
        std::ifstream in(*file, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        if (in.bad()) {
            log::errorf("text resource \"%.*s\": cannot read %s", static_cast<int>(path.size()),
                        path.data(), file->string().c_str());
        } else {
            content = ss.str();
        }
    } else {
        fs::path base = assetsDir_ / std::string(path);
        log::errorf("text resource \"%.*s\" not found: tried %s.json, %s.txt and %s",
                    static_cast<int>(path.size()), path.data(), base.string().c_str(),
                    base.string().c_str(), base.string().c_str());
    }
    // Map nodes stay put on rehash, so returned pointers survive later insertions.
    auto [pos, inserted] = texts_.emplace(std::string(path), std::move(content));
    return pos->second ? &*pos->second : nullptr;
}

void Resources::add(std::string path, std::shared_ptr<Resource> resource) {
    typed_[std::move(path)] = Entry{std::move(resource), nullptr};
}

void Resources::addLazy(std::string path, std::function<std::shared_ptr<Resource>()> make) {
    typed_[std::move(path)] = Entry{nullptr, std::move(make)};
}

bool Resources::contains(std::string_view path) const {
    return typed_.find(path) != typed_.end();
}

void Resources::materialise(Entry& e) {
    if (e.make && !e.made) {
        // Set before the call, so a maker that looks up its own path gets null instead of
        // recursing; a null result is not retried until unload.
        e.made = true;
        e.value = e.make();
    }
}

void Resources::unload(std::string_view path) {
    auto it = typed_.find(path);
    // A ready entry has no maker, so dropping its value would lose it for good.
    if (it == typed_.end() || !it->second.make) return;
    it->second.value.reset();
    it->second.made = false;
}

bool Resources::made(std::string_view path) const {
    auto it = typed_.find(path);
    // Ready entries count as made although their flag stays false.
    return it != typed_.end() && (!it->second.make || it->second.made);
}

Resource* Resources::lookup(std::string_view path) {
    auto it = typed_.find(path);
    if (it == typed_.end()) return nullptr;
    materialise(it->second);
    return it->second.value.get();
}

}  // namespace eng
