#pragma once
// Resources by path.
//
// Text resources come from the assets folder: "Config/StageData" is the first of
// assets/Config/StageData.json, assets/Config/StageData.txt, assets/Config/StageData
// that exists. Typed resources (materials, sprites, clips, ...) come from a registry that
// the game's providers fill at start-up, either with a ready value or with a maker that
// runs on the first lookup (so pixels nobody asks for are never generated).
//
// Every lookup is cached: repeating one allocates nothing. A missing resource is none.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/io/prefs.hpp"  // StringHash

namespace eng {

// Base of every typed resource.
class Resource {
public:
    virtual ~Resource() = default;
};

class Resources {
public:
    explicit Resources(std::filesystem::path assetsDir = "assets");
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    void setAssetsDir(std::filesystem::path dir);
    const std::filesystem::path& assetsDir() const { return assetsDir_; }
    // False (after one error line naming the folder) when the assets folder is missing.
    bool checkAssetsDir() const;

    // The text of a text resource, or nullptr when there is none (one error line names
    // the files that were tried, the first time). The pointer stays valid.
    const std::string* text(std::string_view path);
    // The file a text resource would be read from, when it exists.
    std::optional<std::filesystem::path> textFile(std::string_view path) const;

    void add(std::string path, std::shared_ptr<Resource> resource);
    void addLazy(std::string path, std::function<std::shared_ptr<Resource>()> make);
    bool contains(std::string_view path) const;
    // Lets go of what a lazy entry made (holders keep theirs); the next lookup makes it
    // again. Nothing for an entry that is not lazy or not made.
    void unload(std::string_view path);
    // Whether a lazy entry's resource exists now.
    bool made(std::string_view path) const;

    template <class T>
    T* find(std::string_view path) {
        return dynamic_cast<T*>(lookup(path));
    }
    // prefix + name without building a string per call.
    template <class T>
    T* find(std::string_view prefix, std::string_view name) {
        scratch_.assign(prefix);
        scratch_.append(name);
        return dynamic_cast<T*>(lookup(scratch_));
    }
    template <class T>
    std::shared_ptr<T> findShared(std::string_view path) {
        auto it = typed_.find(path);
        if (it == typed_.end()) return nullptr;
        materialise(it->second);
        return std::dynamic_pointer_cast<T>(it->second.value);
    }
    template <class T>
    std::shared_ptr<T> findShared(std::string_view prefix, std::string_view name) {
        scratch_.assign(prefix);
        scratch_.append(name);
        return findShared<T>(std::string_view(scratch_));
    }

    size_t typedCount() const { return typed_.size(); }

private:
    struct Entry {
        std::shared_ptr<Resource> value;
        std::function<std::shared_ptr<Resource>()> make;
        bool made = false;  // make ran (a lazy entry keeps it, to make it again)
    };
    Resource* lookup(std::string_view path);
    void materialise(Entry& e);

    std::filesystem::path assetsDir_;
    std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> typed_;
    // Text resources; a missing one is remembered as nullopt so it is reported once.
    std::unordered_map<std::string, std::optional<std::string>, StringHash, std::equal_to<>> texts_;
    std::string scratch_;
};

}  // namespace eng
