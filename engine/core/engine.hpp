#pragma once
// The engine: owns every object, runs the frame loop, loads scenes by name, and holds
// the services the game asks for (time, input, random numbers, resources, the
// preference store, routines, tweens, the platform face). docs/engine.md has the
// frame order and the lifecycle rules it guarantees.
//
// Subsystems that live beside the core (physics, audio, UI events, rendering) plug in
// as Systems and get called at their points of the frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/main_thread_queue.hpp"
#include "engine/core/object.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/io/prefs.hpp"
#include "engine/io/resources.hpp"
#include "engine/routine/routine_scheduler.hpp"
#include "engine/tween/tween.hpp"

namespace eng {

class Engine;

// A subsystem called by the frame loop. Components reach theirs through
// Engine::system<T>() and register themselves with it when enabled.
class System {
public:
    explicit System(Engine& engine) : engine_(engine) {}
    virtual ~System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    Engine& engine() const { return engine_; }

    virtual void fixedStep(float /*dt*/) {}  // after every FixedUpdate of the step
    virtual void earlyUpdate() {}            // after the fixed steps, before Update
    virtual void lateFrame() {}              // after LateUpdate: draw, mix
    virtual void endFrame() {}               // after destruction and scene loads
    virtual void sceneUnloading() {}         // before a scene's objects are destroyed
    virtual void sceneLoaded() {}            // after a scene's builder ran (every load)

private:
    Engine& engine_;
};

struct EngineConfig {
    std::filesystem::path assetsDir = "assets";
    std::uint64_t seed = 1;
    RuntimePlatform platform = RuntimePlatform::Android;
    ScreenSize screen{};
};

using SceneBuilder = std::function<void(Engine&)>;

// A background scene load: it switches at the end of the frame after it was asked for.
struct SceneLoadOperation {
    std::string sceneName;
    bool isDone = false;
    float progress = 0;
    std::uint64_t switchFrame = 0;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The most recently constructed engine still alive, for code that has no object at
    // hand (class-wide operations such as an ad manager's). Null when there is none.
    static Engine* current();

    // ---- services
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Resources& resources() { return resources_; }
    PrefStore& prefs() { return *prefs_; }
    void setPrefs(std::unique_ptr<PrefStore> prefs);
    RoutineScheduler& routines() { return routines_; }
    TweenManager& tweens() { return tweens_; }
    void setClock(std::unique_ptr<Clock> clock);
    Clock& clock() { return *clock_; }

    RuntimePlatform platform() const { return platform_; }
    void setPlatform(RuntimePlatform p) { platform_ = p; }
    ScreenSize screen() const { return screen_; }
    void setScreenSize(ScreenSize s);
    // Whether anyone will see this engine's frames (true unless told otherwise). A run
    // that nothing draws (headless, no screenshot) turns it off, and components skip
    // work that only feeds the picture: the net's cloth, trail meshes. What the game
    // does, its rules and its bodies, never depends on it.
    bool framesSeen() const { return framesSeen_; }
    void setFramesSeen(bool seen) { framesSeen_ = seen; }
    PlatformHost& host() { return *host_; }
    void setHost(std::unique_ptr<PlatformHost> host);
    void openURL(std::string_view url) { host_->openURL(url); }
    // Work handed over from other threads (ad events, host messages). Post from any
    // thread; the frame drains it right after reading the input, before any Start,
    // FixedUpdate or Update, so posted tasks see the frame's input and run in arrival
    // order. Frames not run (an app suspended under a full-screen ad) drain nothing.
    MainThreadQueue& mainThreadQueue() { return mainThreadQueue_; }

    // ---- systems
    template <class S, class... Args>
    S& addSystem(Args&&... args) {
        auto s = std::make_unique<S>(*this, std::forward<Args>(args)...);
        S& ref = *s;
        size_t id = systemTypeId<S>();
        if (systemsByType_.size() <= id) systemsByType_.resize(id + 1, nullptr);
        systemsByType_[id] = &ref;
        systems_.push_back(std::move(s));
        return ref;
    }
    template <class S>
    S* system() const {
        size_t id = systemTypeId<S>();
        return id < systemsByType_.size() ? static_cast<S*>(systemsByType_[id]) : nullptr;
    }

    // ---- objects
    // A new active object at the root, or under `parent` (local values zero).
    Object& createObject(std::string name = "Object", Object* parent = nullptr);
    // A fresh copy of a template, under `parent` when given (keeping the copy's local
    // placement). Its components' Awake / OnEnable run after the whole copy is built,
    // before this returns.
    Object& instantiate(const Prefab& prefab, Object* parent = nullptr);
    // Destroyed at the end of this frame, with its children. Null is ignored.
    void destroy(Object* object);
    void destroy(Component* component);
    // Keep a root object (and its children) across scene loads.
    void dontDestroyOnLoad(Object& object);

    // Active objects only, in creation order; null when none.
    Object* find(std::string_view name) const;
    Object* findWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<Object*>& out) const;
    template <class T>
    T* findComponent() const {
        for (const auto& o : objects_)
            if (o && o->activeInHierarchy())
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    // All objects, creation order (entries may be null until the end of the frame).
    const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
    int objectCount() const;

    // Delivers a message to the active object with this name; false when there is no
    // such object or none of its components took it.
    bool sendMessage(std::string_view objectName, std::string_view message,
                     std::string_view payload);

    // Scene builders run with Awake deferred until they return. Nested scopes are fine.
    class BuildScope {
    public:
        explicit BuildScope(Engine& e);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Engine& engine_;
    };

    // ---- scenes
    // The first registered scene is the first scene of the build.
    void registerScene(std::string name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    std::vector<std::string> sceneNames() const;
    // Replaces the current scene at the end of this frame. Unknown name: error, no change.
    void loadScene(std::string_view name);
    // Replaces the current scene right now (start-up and tests).
    bool loadSceneNow(std::string_view name);
    // Loads in the background; switches at the end of the next frame.
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(std::string_view name);
    const std::string& activeSceneName() const { return activeScene_; }

    // ---- the loop
    void frame();
    void runFrames(int n);
    // Frames until `done()` holds (checked after each frame) or `maxFrames` ran; true
    // when it held.
    bool runUntil(const std::function<bool()>& done, int maxFrames);
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_ || input_.quitRequested(); }

    // ---- internals used by Object and Component
    bool building() const { return !buildQueues_.empty(); }
    void componentAttached(Component& c);
    void activate(Component& c);  // Awake if needed, then OnEnable if enabled and active
    void deactivate(Component& c);
    // The component's class keeps Component's empty FixedUpdate / Update / LateUpdate
    // (`callback` is one of the kSkip bits): the frame stops calling it. Called by those
    // empty defaults, so a component that overrides them is never skipped.
    static constexpr std::uint8_t kSkipFixedUpdate = 1, kSkipUpdate = 2, kSkipLateUpdate = 4;
    void skipCallback(const Component& c, std::uint8_t callback);
    // The component was started, enabled or disabled: the frame's walks read that from
    // one byte per component instead of the component itself.
    void runningChanged(const Component& c);

private:
    void forgetPendingStart(Component& c);
    template <class S>
    static size_t systemTypeId() {
        static const size_t id = nextSystemTypeId_++;
        return id;
    }
    static inline size_t nextSystemTypeId_ = 0;

    void runPendingStarts();
    // Calls `call` on each running component that does not skip the callback `skip`.
    template <class Call>
    void walk(std::uint8_t skip, Call call);
    void endOfFrame();
    void destroyNow(Object& o);
    void destroyComponentNow(Component& c);
    void unloadScene();
    bool buildScene(std::string_view name);
    void compactObjects();

    EngineConfig config_;
    Time time_;
    Input input_;
    Random random_;
    Resources resources_;
    std::unique_ptr<PrefStore> prefs_;
    RoutineScheduler routines_;
    TweenManager tweens_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<PlatformHost> host_;
    MainThreadQueue mainThreadQueue_;
    RuntimePlatform platform_;
    ScreenSize screen_;

    std::vector<std::unique_ptr<System>> systems_;
    std::vector<System*> systemsByType_;

    std::vector<std::unique_ptr<Object>> objects_;  // creation order; null once destroyed
    std::vector<Component*> components_;            // creation order, null once destroyed
    // Per entry of components_: the kSkip bits of the callbacks it does not override, and
    // kNotRunning while it is not both started and enabled, so a frame passes over
    // thousands of plain widgets and inactive panels without touching them.
    static constexpr std::uint8_t kNotRunning = 8;
    std::vector<std::uint8_t> componentSkips_;
    std::vector<Component*> pendingStart_;
    // A component may have become ready to start since the waiting list was last looked
    // at (one was added or enabled).
    bool startsWaiting_ = false;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<std::vector<Component*>> buildQueues_;
    bool objectsNeedCompact_ = false;
    bool componentsNeedCompact_ = false;

    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };
    std::vector<SceneEntry> scenes_;
    std::string activeScene_;
    std::string pendingScene_;
    std::shared_ptr<SceneLoadOperation> pendingAsync_;
    bool quitRequested_ = false;
    bool framesSeen_ = true;
};

// The engine that owns `c` (shorthand for components of game code).
inline Engine& engineOf(const Component& c) {
    return c.engine();
}

}  // namespace eng
