#pragma once
// A template object: a named builder that makes a fresh copy each time it is
// instantiated. Scenes hand templates to components as plain fields
// (`ballTemplate`, `dialogTemplate`, ...); Engine::instantiate builds the copy.
#include <functional>
#include <memory>
#include <string>

namespace eng {

class Engine;
class Object;

class Prefab {
public:
    using Builder = std::function<Object&(Engine&)>;

    Prefab() = default;
    Prefab(std::string name, Builder build)
        : impl_(std::make_shared<const Impl>(Impl{std::move(name), std::move(build)})) {}

    explicit operator bool() const { return impl_ != nullptr; }
    const std::string& name() const {
        static const std::string none;
        return impl_ ? impl_->name : none;
    }
    // Use Engine::instantiate, which brackets the build so Awake runs after it.
    Object& buildUnchecked(Engine& e) const { return impl_->build(e); }

private:
    struct Impl {
        std::string name;
        Builder build;
    };
    std::shared_ptr<const Impl> impl_;
};

}  // namespace eng
