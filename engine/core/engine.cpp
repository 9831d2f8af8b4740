/*
 * Owns the objects, systems and scenes of a game and drives them one frame at a time. A component
 * enters through componentAttached, is woken by activate, gets its Start from runPendingStarts and
 * is then called by walk, which reads one byte per component in componentSkips_ to choose whom to
 * call. destroy and loadScene only record a request, and endOfFrame carries it out. Destroyed
 * entries leave null slots in the lists, so the indices stored in objects and components stay
 * valid until compactObjects closes the gaps.
 */
#include "engine/core/engine.hpp"

#include <algorithm>
#include <cstring>

#include "engine/core/log.hpp"

namespace eng {
namespace {
// Set by the constructor, so an engine made later takes the place of an earlier one; the
// destructor clears it only if it still points to that engine.
Engine* g_current = nullptr;
}

Engine* Engine::current() {
    return g_current;
}

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      random_(config_.seed),
      resources_(config_.assetsDir),
      prefs_(std::make_unique<MemoryPrefStore>()),
      routines_(time_),
      tweens_(time_),
      clock_(std::make_unique<VirtualClock>()),
      host_(std::make_unique<PlatformHost>()),
      platform_(config_.platform),
      screen_(config_.screen) {
    objects_.reserve(1024);
    components_.reserve(4096);
    pendingStart_.reserve(1024);
    g_current = this;
}

Engine::~Engine() {
    // Objects go first, with their OnDisable / OnDestroy, while the systems they
    // unregister from are still here.
    for (size_t i = 0; i < objects_.size(); ++i) {
        // Only roots are picked, as destroyNow takes the whole subtree and leaves null slots. The
        // size is read on each pass because OnDestroy may create objects.
        Object* o = objects_[i].get();
        if (o && !o->parent() && !o->destroyed_) destroyNow(*o);
    }
    objects_.clear();
    routines_.stopAll();
    tweens_.killAll();
    // Taken from the back, so a system is gone before those that were added ahead of it.
    while (!systems_.empty())
        systems_.pop_back();
    if (g_current == this) g_current = nullptr;
}

void Engine::setPrefs(std::unique_ptr<PrefStore> prefs) {
    // Null is ignored here and in setClock and setHost, so the defaults made by the constructor
    // stay; frame uses prefs_ and clock_ without a check.
    if (prefs) prefs_ = std::move(prefs);
}

void Engine::setClock(std::unique_ptr<Clock> clock) {
    if (clock) clock_ = std::move(clock);
}

void Engine::setHost(std::unique_ptr<PlatformHost> host) {
    if (host) host_ = std::move(host);
}

void Engine::setScreenSize(ScreenSize s) {
    if (s.width < 1 || s.height < 1) {
        log::warningf("screen size %dx%d refused", s.width, s.height);
        return;
    }
    screen_ = s;
}

// ---------------------------------------------------------------- objects

Object& Engine::createObject(std::string name, Object* parent) {
    auto o = std::make_unique<Object>(*this, std::move(name));
    Object& ref = *o;
    ref.engineIndex_ = objects_.size();
    objects_.push_back(std::move(o));
    if (parent) {
        // Under an inactive parent the new object is inactive in the hierarchy too, so its
        // components are not woken yet.
        ref.transform_.attach(&parent->transform_, -1);
        ref.activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        ref.activeInHierarchy_ = true;
    }
    return ref;
}

Object& Engine::instantiate(const Prefab& prefab, Object* parent) {
    // Open until the function returns, so Awake runs after setParent and sees the final parent.
    BuildScope scope(*this);
    if (!prefab) {
        log::error("instantiate: the template is empty; made an empty object instead");
        return createObject("(missing template)", parent);
    }
    Object& copy = prefab.buildUnchecked(*this);
    if (parent) copy.setParent(parent, false);
    return copy;
}

void Engine::destroy(Object* object) {
    // An object already marked, by itself or through a parent, is not queued twice.
    if (!object || object->markedForDestroy_ || object->destroyed_) return;
    // Mark the whole subtree so lookups skip it for the rest of the frame.
    std::vector<Transform*> stack{&object->transform_};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->object().markedForDestroy_ = true;
        for (auto& c : t->object().components_)
            c->markedForDestroy_ = true;
        for (Transform* ch : t->children())
            stack.push_back(ch);
    }
    // Only the top object is queued; destroyNow collects its children again when the frame ends.
    destroyQueue_.push_back(object);
}

void Engine::destroy(Component* component) {
    // The components of a marked object are marked as well, so they go with the object and not
    // through this queue.
    if (!component || component->markedForDestroy_ || component->destroyed_) return;
    component->markedForDestroy_ = true;
    componentDestroyQueue_.push_back(component);
}

void Engine::dontDestroyOnLoad(Object& object) {
    if (object.parent()) {
        log::warningf("dontDestroyOnLoad: \"%s\" is not a root object; its root is kept instead",
                      object.name().c_str());
        // unloadScene looks at the flag on roots only, so setting it on a child would not keep
        // anything.
        Object* root = &object;
        while (root->parent())
            root = root->parent();
        root->persistent_ = true;
        return;
    }
    object.persistent_ = true;
}

// A linear search in creation order, so the first of several objects with the same name wins.
// Inactive objects and those waiting to be destroyed are not found.
Object* Engine::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o && o->activeInHierarchy_ && !o->markedForDestroy_ && o->name_ == name) return o.get();
    return nullptr;
}

Object* Engine::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o && o->activeInHierarchy_ && !o->markedForDestroy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

void Engine::findAllWithTag(std::string_view tag, std::vector<Object*>& out) const {
    for (const auto& o : objects_)
        if (o && o->activeInHierarchy_ && !o->markedForDestroy_ && o->tag_ == tag)
            out.push_back(o.get());
}

// Objects marked for destruction still count until endOfFrame really destroys them.
int Engine::objectCount() const {
    int n = 0;
    for (const auto& o : objects_)
        if (o && !o->destroyed_) ++n;
    return n;
}

bool Engine::sendMessage(std::string_view objectName, std::string_view message,
                         std::string_view payload) {
    Object* o = find(objectName);
    return o && o->sendMessage(message, payload);
}

// ---------------------------------------------------------------- lifecycle

Engine::BuildScope::BuildScope(Engine& e) : engine_(e) {
    // One queue per open build, innermost last; componentAttached adds to the last one.
    engine_.buildQueues_.emplace_back();
}

Engine::BuildScope::~BuildScope() {
    // The queue is taken off before anything is activated, because activate puts off Awake while a
    // build is open.
    std::vector<Component*> queue = std::move(engine_.buildQueues_.back());
    engine_.buildQueues_.pop_back();
    if (!engine_.buildQueues_.empty()) {
        // Built inside an outer build: it wakes with the outer one.
        auto& outer = engine_.buildQueues_.back();
        outer.insert(outer.end(), queue.begin(), queue.end());
        return;
    }
    // Creation order. A component destroyed meanwhile is only marked until the end of
    // the frame, so the pointer is still good.
    for (Component* c : queue)
        if (!c->destroyed_) engine_.activate(*c);
}

void Engine::skipCallback(const Component& c, std::uint8_t callback) {
    // The slot must still hold this very component: its index could otherwise point to a
    // neighbour's byte after the slot was emptied.
    if (c.engineIndex_ < components_.size() && components_[c.engineIndex_] == &c)
        componentSkips_[c.engineIndex_] |= callback;
}

// Keeps kNotRunning in step with the two flags it is made from. It has to be called after each
// change to started_ or enabledState_, or walk goes on with the old answer.
void Engine::runningChanged(const Component& c) {
    if (c.engineIndex_ >= components_.size() || components_[c.engineIndex_] != &c) return;
    std::uint8_t& bits = componentSkips_[c.engineIndex_];
    if (c.started_ && c.enabledState_)
        bits &= static_cast<std::uint8_t>(~kNotRunning);
    else
        bits |= kNotRunning;
}

void Engine::componentAttached(Component& c) {
    c.engineIndex_ = components_.size();
    components_.push_back(&c);
    // Grows together with components_, since both share one index. Only kNotRunning is set, so
    // each update callback gets at least one call, in which an empty default can report itself.
    componentSkips_.push_back(kNotRunning);
    c.pendingIndex_ = pendingStart_.size();
    pendingStart_.push_back(&c);
    startsWaiting_ = true;
    if (building())
        buildQueues_.back().push_back(&c);
    else
        activate(c);
}

// Brings a component as far as its state allows: Awake once, then OnEnable if it is enabled and
// not already on. Calling it again on a running component does nothing.
void Engine::activate(Component& c) {
    if (c.destroyed_ || !c.object_->activeInHierarchy_) return;
    if (!c.awoken_) {
        if (building()) return;  // the build scope wakes it when the build ends
        c.awoken_ = true;
        c.Awake();
        // Awake may have destroyed the component or deactivated its object, and then OnEnable must
        // not follow.
        if (c.destroyed_ || !c.object_->activeInHierarchy_) return;
    }
    if (c.enabled_ && !c.enabledState_) {
        // Set before OnEnable, so a nested activate from inside the callback does not run it
        // again.
        c.enabledState_ = true;
        runningChanged(c);
        if (!c.started_) startsWaiting_ = true;
        c.OnEnable();
    }
}

void Engine::deactivate(Component& c) {
    if (c.enabledState_) {
        c.enabledState_ = false;
        runningChanged(c);
        c.OnDisable();
    }
    // Deactivating the object (not only disabling the component) ends its routines.
    routines_.stopAllOwnedBy(&c);
}

void Engine::runPendingStarts() {
    // Nothing was added or enabled since the last look: none of the waiting can start.
    if (!startsWaiting_) return;
    // Cleared before the loop, so a Start that enables a component already passed over sets it
    // again for the next call.
    startsWaiting_ = false;
    bool any = false;
    // The size is read each time: a component added by a Start joins the end of the list and can
    // start in this same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c) {
            any = true;  // destroyed before it started
            continue;
        }
        if (c->started_ || c->destroyed_) {
            pendingStart_[i] = nullptr;
            any = true;
            continue;
        }
        if (!c->enabledState_) continue;  // waits until it is active and enabled
        // Flag and slot are settled before Start is called, so a nested call to this function
        // cannot start the component twice.
        c->started_ = true;
        runningChanged(*c);
        pendingStart_[i] = nullptr;
        any = true;
        c->Start();
    }
    if (!any) return;
    // Close up, keeping each waiting component's index (the destroy paths use it).
    size_t kept = 0;
    for (Component* c : pendingStart_) {
        if (!c) continue;
        // With A, null, B waiting, A keeps index 0 and B moves from 2 to 1.
        c->pendingIndex_ = kept;
        pendingStart_[kept++] = c;
    }
    pendingStart_.resize(kept);
}

void Engine::forgetPendingStart(Component& c) {
    // Only empties the slot. Erasing it would shift the others, whose pendingIndex_ would then be
    // wrong, and could disturb a running runPendingStarts.
    if (c.pendingIndex_ < pendingStart_.size() && pendingStart_[c.pendingIndex_] == &c)
        pendingStart_[c.pendingIndex_] = nullptr;
}

// ---------------------------------------------------------------- destruction

void Engine::destroyNow(Object& root) {
    // Collect first: callbacks may rearrange the hierarchy.
    std::vector<Object*> subtree;
    std::vector<Transform*> stack{&root.transform_};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->object().destroyed_) continue;
        subtree.push_back(&t->object());
        // Pushed in reverse so that they are popped in their own order: parents come before
        // children, and siblings first to last.
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it)
            stack.push_back(*it);
    }
    for (Object* o : subtree) {
        // The whole subtree is marked before the first callback, so find and the tag lookups
        // called from OnDisable or OnDestroy no longer return any of it.
        o->markedForDestroy_ = true;
        for (auto& c : o->components_)
            c->markedForDestroy_ = true;
    }
    // OnDisable for everything that was enabled, parents first; routines end.
    for (Object* o : subtree) {
        // Set before the callbacks, so activate refuses to enable anything on this object again.
        o->activeInHierarchy_ = false;
        for (size_t i = 0; i < o->components_.size(); ++i)
            deactivate(*o->components_[i]);
    }
    for (Object* o : subtree) {
        o->destroyed_ = true;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.destroyed_) continue;
            c.destroyed_ = true;
            // A component that never woke gets no OnDestroy, so OnDestroy can count on Awake
            // having run.
            if (c.awoken_) c.OnDestroy();
        }
    }
    // Leaves the parent's list of children while the objects still exist.
    root.transform_.attach(nullptr, -1);
    for (Object* o : subtree) {
        for (auto& c : o->components_) {
            routines_.stopAllOwnedBy(c.get());
            if (c->engineIndex_ < components_.size() && components_[c->engineIndex_] == c.get()) {
                components_[c->engineIndex_] = nullptr;
                // walk calls through the pointer without a null check; this bit is what keeps it
                // away from the empty slot.
                componentSkips_[c->engineIndex_] |= kNotRunning;
            }
            // By its index: a search per component made closing a long list quadratic
            // (components of inactive objects wait there for their Start).
            forgetPendingStart(*c);
        }
        componentsNeedCompact_ = true;
    }
    // Children before parents.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        Object* o = *it;
        size_t idx = o->engineIndex_;
        if (idx < objects_.size() && objects_[idx].get() == o) objects_[idx].reset();
    }
    objectsNeedCompact_ = true;
}

// Takes one component off an object that lives on, with the same order of callbacks as destroyNow.
// The erase at the end frees it, so `c` must not be used after that.
void Engine::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    if (c.enabledState_) {
        c.enabledState_ = false;
        runningChanged(c);
        c.OnDisable();
    }
    routines_.stopAllOwnedBy(&c);
    c.destroyed_ = true;
    if (c.awoken_) c.OnDestroy();
    routines_.stopAllOwnedBy(&c);
    if (c.engineIndex_ < components_.size() && components_[c.engineIndex_] == &c) {
        components_[c.engineIndex_] = nullptr;
        componentSkips_[c.engineIndex_] |= kNotRunning;
    }
    forgetPendingStart(c);
    componentsNeedCompact_ = true;
    auto& list = c.object_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);  // deletes it
}

void Engine::compactObjects() {
    if (objectsNeedCompact_) {
        // Keeps the order of the rest, so searches and walks still go by creation.
        std::erase(objects_, nullptr);
        for (size_t i = 0; i < objects_.size(); ++i)
            objects_[i]->engineIndex_ = i;
        objectsNeedCompact_ = false;
    }
    if (componentsNeedCompact_) {
        size_t kept = 0;
        for (size_t i = 0; i < components_.size(); ++i) {
            if (!components_[i]) continue;
            // Pointer and skip byte move together; a byte left behind would apply to another
            // component.
            components_[kept] = components_[i];
            componentSkips_[kept] = componentSkips_[i];
            components_[kept]->engineIndex_ = kept;
            ++kept;
        }
        components_.resize(kept);
        componentSkips_.resize(kept);
        componentsNeedCompact_ = false;
    }
}

void Engine::endOfFrame() {
    // Queued destroys may queue more (OnDestroy destroying others): loop to a fixpoint.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        // Moved out first, because callbacks may call destroy and add to the queue while this
        // batch is worked through.
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (const Ref<Component>& c : comps)
            if (Component* p = c.get()) destroyComponentNow(*p);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        // An earlier entry may already have taken this one with it, such as a parent queued before
        // its child, so each Ref is looked up again.
        for (const Ref<Object>& o : objs)
            if (Object* p = o.get(); p && !p->destroyed_) destroyNow(*p);
    }

    std::string next;
    std::shared_ptr<SceneLoadOperation> op;
    // A plain loadScene goes first; a background load that is due at the same time stays pending
    // for a later frame.
    if (!pendingScene_.empty()) {
        next = std::move(pendingScene_);
        pendingScene_.clear();
    } else if (pendingAsync_ && time_.frameCount() >= pendingAsync_->switchFrame) {
        op = std::move(pendingAsync_);
        next = op->sceneName;
    }
    if (!next.empty()) {
        unloadScene();
        buildScene(next);
        if (op) {
            // Set after the build, when the active objects of the new scene have had their Awake
            // and OnEnable.
            op->progress = 1;
            op->isDone = true;
        }
    }
    compactObjects();
}

// ---------------------------------------------------------------- scenes

void Engine::registerScene(std::string name, SceneBuilder builder) {
    for (auto& s : scenes_)
        if (s.name == name) {
            // A known name keeps its place in the list and only gets the new builder.
            s.builder = std::move(builder);
            return;
        }
    scenes_.push_back({std::move(name), std::move(builder)});
}

bool Engine::hasScene(std::string_view name) const {
    return std::any_of(scenes_.begin(), scenes_.end(),
                       [&](const SceneEntry& s) { return s.name == name; });
}

std::vector<std::string> Engine::sceneNames() const {
    std::vector<std::string> out;
    for (const auto& s : scenes_)
        out.push_back(s.name);
    return out;
}

void Engine::loadScene(std::string_view name) {
    if (!hasScene(name)) {
        log::errorf("load scene: \"%.*s\" is not in the build; staying in \"%s\"",
                    static_cast<int>(name.size()), name.data(), activeScene_.c_str());
        return;
    }
    // A second request in the same frame replaces the first. The name is copied, as the caller's
    // text may be gone by the time endOfFrame reads it.
    pendingScene_ = std::string(name);
}

// Switches at once, inside the call, without waiting for endOfFrame: the old scene's objects are
// destroyed before it returns.
bool Engine::loadSceneNow(std::string_view name) {
    if (!hasScene(name)) {
        log::errorf("load scene: \"%.*s\" is not in the build", static_cast<int>(name.size()),
                    name.data());
        return false;
    }
    unloadScene();
    bool ok = buildScene(name);
    compactObjects();
    return ok;
}

std::shared_ptr<SceneLoadOperation> Engine::loadSceneAsync(std::string_view name) {
    if (!hasScene(name)) {
        log::errorf("load scene in the background: \"%.*s\" is not in the build",
                    static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    pendingAsync_ = std::make_shared<SceneLoadOperation>();
    pendingAsync_->sceneName = std::string(name);
    pendingAsync_->progress = 0.5f;
    // Asked for at frame count 10, the switch waits until endOfFrame sees 11 or more, so a loading
    // screen has time to show.
    pendingAsync_->switchFrame = time_.frameCount() + 1;
    return pendingAsync_;
}

void Engine::unloadScene() {
    // Systems are told first, while the old scene's objects still exist.
    for (auto& s : systems_)
        s->sceneUnloading();
    // A scene change is a natural moment to store what had to wait.
    prefs_->flush();
    for (size_t i = 0; i < objects_.size(); ++i) {
        Object* o = objects_[i].get();
        if (o && !o->destroyed_ && !o->parent() && !o->persistent_) destroyNow(*o);
    }
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
}

bool Engine::buildScene(std::string_view name) {
    for (auto& s : scenes_) {
        if (s.name != name) continue;
        activeScene_ = s.name;
        {
            // The inner block ends the scope before sceneLoaded, so the systems meet a scene whose
            // components are already awake.
            BuildScope scope(*this);
            s.builder(*this);
        }
        for (auto& sys : systems_)
            sys->sceneLoaded();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- the loop

template <class Call>
void Engine::walk(std::uint8_t skip, Call call) {
    // The components there were when the walk began, in creation order, whose byte has
    // neither `skip` nor kNotRunning. Most bytes have one: they are tested eight at a
    // time (a word without a zero byte after masking is passed over whole). Indices,
    // not pointers: a callback may add components, which moves both lists.
    const std::uint8_t bits = skip | kNotRunning;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    // Multiplying by kOnes copies `bits` into each of the eight bytes: 0x09 becomes
    // 0x0909090909090909.
    const std::uint64_t mask = kOnes * bits;
    const size_t n = components_.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, componentSkips_.data() + i, sizeof word);
        word &= mask;
        // Taking 1 from a zero byte sets its top bit, and ~word drops bytes that had the top bit
        // set before. The result is non-zero exactly when some masked byte is zero, meaning that a
        // component wants the call.
        if (((word - kOnes) & ~word & kHighs) == 0) continue;  // no byte calls
        // Each byte is read again just before its call, because an earlier callback in the same
        // group may have disabled or destroyed a later component.
        for (size_t k = i; k < i + 8; ++k)
            if (!(componentSkips_[k] & bits)) call(*components_[k]);
    }
    for (; i < n; ++i)
        if (!(componentSkips_[i] & bits)) call(*components_[i]);
}

// The order matters: fixed steps come before Update, routines and tweens run between Update and
// LateUpdate, and destruction and scene changes wait until the systems have done lateFrame.
void Engine::frame() {
    time_.beginFrame(clock_->nextFrameDelta());
    input_.beginFrame();
    mainThreadQueue_.drain();
    // Another process's saved values show from this frame on; queued writes are retried.
    prefs_->poll();
    // Components of a freshly loaded scene start before its first FixedUpdate.
    runPendingStarts();

    const double fixed = time_.fixedDeltaTime_;
    time_.fixedAccumulator_ += time_.delta_;
    // With a step of 0.02, a frame of 0.05 s runs two steps and carries 0.01 over. The small
    // tolerance lets a step run when rounding leaves the sum a hair short.
    while (time_.fixedAccumulator_ + 1e-9 >= fixed) {
        time_.fixedAccumulator_ -= fixed;
        time_.fixedTime_ += fixed;
        time_.inFixedStep_ = true;
        walk(kSkipFixedUpdate, [](Component& c) { c.FixedUpdate(); });
        for (auto& s : systems_)
            s->fixedStep(static_cast<float>(fixed));
        time_.inFixedStep_ = false;
    }
    // A step let in by that tolerance can leave a tiny negative rest, which is dropped.
    if (time_.fixedAccumulator_ < 0) time_.fixedAccumulator_ = 0;

    for (auto& s : systems_)
        s->earlyUpdate();
    // Run again for components that were added or enabled during the fixed steps or earlyUpdate,
    // so they get their Start and first Update in this frame.
    runPendingStarts();
    walk(kSkipUpdate, [](Component& c) { c.Update(); });
    routines_.resumeReady();
    tweens_.step();
    walk(kSkipLateUpdate, [](Component& c) { c.LateUpdate(); });
    for (auto& s : systems_)
        s->lateFrame();
    endOfFrame();
    for (auto& s : systems_)
        s->endFrame();
}

void Engine::runFrames(int n) {
    for (int i = 0; i < n && !quitRequested(); ++i)
        frame();
}

// `done` is asked after each frame and not before the first, so one frame runs even if it already
// holds. False means that maxFrames went by without it.
bool Engine::runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        frame();
        if (done()) return true;
    }
    return false;
}

}  // namespace eng
