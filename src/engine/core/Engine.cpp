/*
 * Drives the game from frame(), which advances the clocks and passes control in a fixed order to
 * components, registered systems, timers and routines, and leaves destruction and scene
 * replacement to the end. Game code mostly files requests (starts, timers, routines, destroys, a
 * scene name) in queues, and the frame drains each queue at its own point. Since callbacks can add
 * to or cancel from the queue being worked on, the loops take a size or a copy first, mark entries
 * instead of erasing them, and clean up afterwards. A new scene is built completely before the old
 * one is destroyed, so a failed load leaves the running scene in place. The end of the file holds
 * the static time accessors and the search for the assets folder.
 */
#include "engine/core/Engine.h"

#include "engine/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneIO.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace engine {

// ---------------------------------------------------------------- routines

struct RoutineState {
    int id = 0;
    Ref<Component> owner;
    // Address used only for comparison, so stopRoutine can match entries without going through the
    // Ref.
    const Component* ownerKey = nullptr;
    Routine::Handle root;
    // The innermost coroutine, which is the one to resume. It differs from root while one Routine
    // awaits another.
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::None;
    // Due time on the clock that matches wait: scaled time for Seconds, unscaled for RealSeconds.
    double until = 0;
    long long frame = 0; // frame in which it suspended
    // True while the coroutine is on the call stack; the sweep in resumeRoutines must not free it
    // then.
    bool running = false;
    bool stopped = false;
    bool finished = false;
    // The handle was released from its Routine in startRoutine, so this state owns the coroutine
    // frame and has to destroy it.
    ~RoutineState() {
        if (root) root.destroy();
    }
};

namespace {
// The routine being stepped on this thread. Awaiters have no other link to their RoutineState, so
// step() must set it before resuming.
thread_local RoutineState* g_current = nullptr;
}

// Runs when a coroutine reaches its end. If another one awaits it, that one becomes the leaf again
// and continues at once within the same step; otherwise the no-op handle returns control to
// step().
std::coroutine_handle<>
Routine::promise_type::Final::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    auto cont = h.promise().continuation;
    if (cont) {
        if (g_current) g_current->leaf = cont;
        return cont;
    }
    return std::noop_coroutine();
}

// Awaiting a Routine starts it immediately: the awaiting coroutine is stored as its continuation,
// and the returned handle is resumed next. Moving leaf to the child makes a later wait inside it
// resume the child and not its parent.
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> awaiting) noexcept {
    h_.promise().continuation = awaiting;
    if (g_current) g_current->leaf = h_;
    return h_;
}

// Carries an exception out of the awaited routine into the awaiting one, which may catch it. If
// none does, it ends up in the root's promise and step() logs it.
void Routine::await_resume() {
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
}

// Files the wait in the current RoutineState and suspends; resumeRoutines later decides when it is
// due. A Seconds wait of 0.5 begun at time 2.0 stores until = 2.5, and the frame number keeps it
// from resuming within the same frame.
void WaitAwaiter::await_suspend(std::coroutine_handle<> h) noexcept {
    RoutineState* s = g_current;
    if (!s) return; // awaited outside the scheduler: never resumed
    Engine& e = Engine::get();
    s->leaf = h;
    s->wait = kind;
    s->frame = e.frameCount();
    if (kind == WaitKind::Seconds) s->until = e.time() + amount;
    if (kind == WaitKind::RealSeconds) s->until = e.unscaledTime() + amount;
}

namespace detail {
void startRoutineFromHandler(Component* c, Routine r) {
    c->StartCoroutine(std::move(r));
}
} // namespace detail

// Resumes a routine until its next suspension or its end. The previous g_current is restored
// afterwards because a running routine may start another, which nests a second step() inside this
// one.
static void step(RoutineState& s) {
    RoutineState* prev = g_current;
    g_current = &s;
    s.running = true;
    // Cleared before resuming so that the old wait cannot count again; WaitAwaiter sets a new one
    // if the routine suspends on it.
    s.wait = WaitKind::None;
    s.leaf.resume();
    s.running = false;
    g_current = prev;
    if (s.root.done()) {
        s.finished = true;
        // A stored exception can only be examined by rethrowing it. The owner may be gone by now,
        // which logException accepts as null.
        if (auto err = s.root.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                Engine::get().logException(s.owner.get(), "routine", e.what());
            } catch (...) {
                Engine::get().logException(s.owner.get(), "routine", "unknown error");
            }
        }
    }
}

int Engine::activeRoutineCount() const {
    int n = 0;
    // Ended and stopped entries stay in the list until the next sweep, so the list's size would
    // count too many.
    for (const auto& r : routines_)
        if (!r->stopped && !r->finished) ++n;
    return n;
}

// Runs the routine up to its first wait before returning, so it may already be finished when the
// caller gets the id. Returns 0 when nothing was started; real ids begin at 1.
int Engine::startRoutine(Component* c, Routine r) {
    if (!r.valid()) return 0;
    if (!c || !c->gameObject()->activeInHierarchy()) {
        logf("Coroutine couldn't be started because the game object '",
             c ? c->gameObject()->path() : std::string("?"), "' is inactive!");
        return 0;
    }
    auto s = std::make_unique<RoutineState>();
    s->id = nextRoutineId_++;
    s->owner = Ref<Component>(c);
    s->ownerKey = c;
    s->root = r.release();
    s->leaf = s->root;
    // The step may start further routines and make the vector reallocate. The state itself is on
    // the heap, so this pointer stays good where an iterator would not.
    RoutineState* raw = s.get();
    routines_.push_back(std::move(s));
    int id = raw->id;
    step(*raw);
    return id;
}

// Only sets a flag, which lets a routine stop itself or a sibling while the list is being walked;
// the entry is freed by the sweep in resumeRoutines. The id counts only together with the
// component that started it.
void Engine::stopRoutine(const Component* c, int id) {
    for (auto& s : routines_)
        if (s->ownerKey == c && s->id == id) s->stopped = true;
}

void Engine::stopRoutines(const Component* c) {
    for (auto& s : routines_)
        if (s->ownerKey == c) s->stopped = true;
}

void Engine::resumeRoutines(WaitKind which) {
    // Routines started during this pass have already run to their first wait, so they are left for
    // a later pass.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState& s = *routines_[i];
        if (s.finished || s.stopped || !s.owner) continue;
        bool due = false;
        switch (s.wait) {
        case WaitKind::Seconds:
            // The frame check makes even a zero-second wait last until the next frame. The 1e-9
            // absorbs rounding in the summed clock, which could otherwise delay the routine by one
            // frame.
            due = which == WaitKind::NextFrame && frameCount_ > s.frame && time_ >= s.until - 1e-9;
            break;
        case WaitKind::RealSeconds:
            due = which == WaitKind::NextFrame && frameCount_ > s.frame && unscaledTime_ >= s.until - 1e-9;
            break;
        case WaitKind::NextFrame:
            due = which == WaitKind::NextFrame && frameCount_ > s.frame;
            break;
        case WaitKind::EndOfFrame:
            // No frame check here: a routine that began this wait during Update resumes at the end
            // of the same frame. If it waits for end of frame again, the loop has already passed
            // it, so it runs once per pass.
            due = which == WaitKind::EndOfFrame;
            break;
        case WaitKind::None:
            break;
        }
        if (due) step(s);
    }
    // Drop what ended; never while one of them is still on the stack.
    std::erase_if(routines_, [](const std::unique_ptr<RoutineState>& s) {
        return !s->running && (s->finished || s->stopped || !s->owner);
    });
}

// ---------------------------------------------------------------- engine

Engine& Engine::get() {
    static Engine e;
    return e;
}

// An empty scene is in place from the start, so activeScene() has something to refer to before the
// first load.
Engine::Engine() : active_(std::make_unique<Scene>()) {
    active_->name_ = "Empty";
    persistent_.name_ = "DontDestroyOnLoad";
}

void Engine::logException(const Component* c, const char* what, const char* text) {
    if (c && c->gameObject())
        logf("Exception in ", c->type().name, ".", what, " on '", c->gameObject()->path(), "': ", text);
    else
        logf("Exception in ", what, ": ", text);
}

void Engine::setTimeScale(float s) {
    // Negative scales become 0, so scaled time can stand still but not run backwards.
    timeScale_ = s < 0 ? 0 : s;
}

void Engine::addSystem(EngineSystem* s) {
    // Adding a system twice has no effect. The order of registration is the order of calls in each
    // phase. The engine keeps a bare pointer, so a system must be removed before it is destroyed.
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void Engine::removeSystem(EngineSystem* s) {
    std::erase(systems_, s);
}

// Enters the component in one list for each kind of tick its type has. tickSlot_ holds its index
// in that list, or a negative value when absent, which makes a repeated call harmless.
void Engine::registerTicks(Component* c) {
    const ComponentType& t = c->type();
    const bool has[3] = {t.hasUpdate, t.hasLateUpdate, t.hasFixedUpdate};
    for (int slot = 0; slot < 3; ++slot) {
        if (!has[slot] || c->tickSlot_[slot] >= 0) continue;
        c->tickSlot_[slot] = static_cast<int>(ticks_[slot].size());
        ticks_[slot].push_back(c);
    }
}

void Engine::unregisterTicks(Component* c) {
    for (int slot = 0; slot < 3; ++slot) {
        int i = c->tickSlot_[slot];
        if (i < 0) continue;
        // Leaves a hole instead of erasing: a tick() in progress keeps its indices, and the slots
        // stored in the other components stay right. The next tick() closes the hole.
        ticks_[slot][static_cast<size_t>(i)] = nullptr;
        c->tickSlot_[slot] = -1;
    }
}

void Engine::tick(int slot) {
    auto& list = ticks_[slot];
    // Compact holes left by components that stopped ticking; order stays as registered.
    size_t w = 0;
    // With [A, null, C] the list becomes [A, C] and C's slot changes from 2 to 1. The slots must
    // follow the move, or unregisterTicks would blank another component's entry.
    for (size_t r = 0; r < list.size(); ++r) {
        if (!list[r]) continue;
        list[r]->tickSlot_[slot] = static_cast<int>(w);
        list[w++] = list[r];
    }
    list.resize(w);
    const size_t n = list.size(); // components that join during the pass tick from the next one
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // An earlier component in this pass may have unregistered this one, leaving null.
        // Components whose Start has not run yet are skipped, so Start comes before the first
        // tick.
        if (!c || !c->started_) continue;
        switch (slot) {
        case 0:
            guard(c, "Update", [c] { c->Update(); });
            break;
        case 1:
            guard(c, "LateUpdate", [c] { c->LateUpdate(); });
            break;
        default:
            guard(c, "FixedUpdate", [c] { c->FixedUpdate(); });
            break;
        }
    }
}

void Engine::queueStart(Component* c) {
    // The two flags keep a component from being queued twice or started again.
    if (c->startQueued_ || c->started_) return;
    c->startQueued_ = true;
    startQueue_.emplace_back(c);
}

// `first` is a point in scaled game time, not a delay: runTimers compares it directly with time_.
void Engine::addTimer(Component* c, std::string name, double first, double period) {
    timers_.push_back(Timer{Ref<Component>(c), c, std::move(name), first, period});
}

// Marks the timers instead of erasing them, because a handler may cancel timers while runTimers is
// walking the list. With `all` set the name is ignored.
void Engine::cancelTimers(const Component* c, std::string_view name, bool all) {
    for (Timer& t : timers_)
        if (t.ownerKey == c && (all || t.name == name)) t.cancelled = true;
    timersDirty_ = true;
}

bool Engine::hasTimer(const Component* c, std::string_view name, bool any) const {
    for (const Timer& t : timers_)
        if (!t.cancelled && t.ownerKey == c && (any || t.name == name) && t.owner) return true;
    return false;
}

// Fires due timers, catching up on repeats missed in a long frame: with next at 1.0, a period of
// 0.1 and the time at 1.25, the handler runs three times (1.0, 1.1, 1.2) and next becomes 1.3.
// Timers added by handlers wait for the next call.
void Engine::runTimers() {
    const size_t n = timers_.size();
    for (size_t i = 0; i < n; ++i) {
        // Index access throughout: a handler may add timers and move the vector.
        while (!timers_[i].cancelled && timers_[i].next <= time_ + 1e-9) {
            Component* c = timers_[i].owner.get();
            if (!c) {
                timers_[i].cancelled = true;
                break;
            }
            if (timers_[i].period > 0)
                timers_[i].next += timers_[i].period; // keep the remainder
            else
                timers_[i].cancelled = true;
            // Copied because the handler may add timers, and the string inside the vector could
            // then move while in use. The timer was already advanced or cancelled above, so the
            // handler sees its new state.
            std::string name = timers_[i].name;
            // A name without a handler is logged once and its timer dropped, even a repeating one.
            if (!c->type().handler(name)) {
                logf("Trying to Invoke method: ", c->type().name, ".", name, " couldn't be called.");
                timers_[i].cancelled = true;
                break;
            }
            c->callHandler(name);
        }
    }
    std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });
}

void Engine::frame(double dt) {
    ++frameCount_;
    unscaledDelta_ = static_cast<float>(dt);
    deltaTime_ = static_cast<float>(dt * timeScale_);
    time_ += static_cast<double>(deltaTime_);
    unscaledTime_ += dt;

    {
        // Taken out of the member first, so components queued by a Start() land in the fresh queue
        // and start in the next frame.
        std::vector<Ref<Component>> starting;
        starting.swap(startQueue_);
        for (auto& r : starting) {
            Component* c = r.get();
            if (!c) continue;
            // Cleared before the active check: a component that is inactive now leaves the queue
            // and can be queued again later.
            c->startQueued_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            // Set before the call, so a Start() that throws is not repeated and the component
            // ticks from then on.
            c->started_ = true;
            guard(c, "Start", [c] { c->Start(); });
        }
    }

    // The cap limits the steps after a long frame. With the defaults, a 2 s frame feeds only 1/3
    // s: from an empty accumulator that is 16 steps of 0.02, with about 0.013 left for the next
    // frame. time_ still advances by the full 2 s.
    accumulator_ += std::min<double>(deltaTime_, maximumDeltaTime);
    // fixedDeltaTime must be above zero, or this loop would not end.
    while (accumulator_ >= fixedDeltaTime - 1e-9) {
        accumulator_ -= fixedDeltaTime;
        // While this is set, deltaTime() returns the fixed step, so code called from FixedUpdate
        // reads the right value.
        inFixed_ = true;
        tick(2);
        // The loop runs over a copy because a system's hook may add or remove systems.
        for (EngineSystem* s : std::vector<EngineSystem*>(systems_))
            s->onFixedStep(fixedDeltaTime);
        inFixed_ = false;
    }

    for (EngineSystem* s : std::vector<EngineSystem*>(systems_))
        s->onInput();
    tick(0);
    runTimers();
    resumeRoutines(WaitKind::NextFrame);
    tick(1);
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_))
        s->onLateUpdate(deltaTime_);
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_))
        s->onRender();
    resumeRoutines(WaitKind::EndOfFrame);
    // Objects are freed and the scene replaced only after the frame's ticks, timers and routines
    // have returned, so none of them is running in an object that disappears.
    flushDestroys();
    if (pendingScene_) doSceneLoad();
}

void Engine::runFor(double seconds, double dt) {
    // The small margin stops rounding from adding a frame: 1 s at 1/60 gives 60 frames, not 61. dt
    // must be positive for the loop to end.
    double end = unscaledTime_ + seconds - 1e-9;
    while (unscaledTime_ < end)
        frame(dt);
}

// ---------------------------------------------------------------- destruction

void Engine::queueDestroy(GameObject* go, float delay) {
    // Only an immediate request sets the flag, so an object with a delayed destroy pending can
    // still be destroyed at once; the delayed entry then finds its Ref empty.
    if (go->destroyQueued_ && delay <= 0) return;
    if (delay <= 0) go->destroyQueued_ = true;
    destroys_.push_back({Ref<GameObject>(go), {}, time_ + std::max(0.0f, delay)});
}

void Engine::queueDestroy(Component* c, float delay) {
    if (c->destroyQueued_ && delay <= 0) return;
    if (delay <= 0) c->destroyQueued_ = true;
    destroys_.push_back({{}, Ref<Component>(c), time_ + std::max(0.0f, delay)});
}

void Engine::flushDestroys() {
    // OnDestroy handlers may queue more destroys, which the next round picks up. The limit of 16
    // rounds ends a chain that keeps feeding itself; what is left waits for the next flush.
    for (int round = 0; round < 16 && !destroys_.empty(); ++round) {
        std::vector<PendingDestroy> due, later;
        for (auto& d : destroys_)
            (d.at <= time_ + 1e-9 ? due : later).push_back(d);
        // Swapped before anything is destroyed, so new requests go into destroys_ and not into the
        // list being walked.
        destroys_.swap(later);
        if (due.empty()) break;
        for (auto& d : due) {
            // The Ref is read only now: an entry whose object went earlier in the same round gives
            // null and is skipped.
            if (GameObject* g = d.go.get())
                destroyNow(g);
            else if (Component* c = d.comp.get())
                destroyNow(c);
        }
    }
}

// Moves the whole tree, since a scene owns only root objects. Nothing happens if the root is
// already persistent or belongs to no scene.
void Engine::keepAcrossLoads(GameObject* go) {
    GameObject* r = go->root();
    if (r->scene_ == &persistent_ || !r->scene_) return;
    auto owned = r->scene_->removeRoot(r);
    if (owned) persistent_.addRoot(std::move(owned));
}

void Engine::dropObject(GameObject* go) {
    go->visit([&](GameObject* g) {
        for (auto& c : g->components_) {
            stopRoutines(c.get());
            cancelTimers(c.get(), {}, true);
            // ticks_ holds bare pointers, so the component has to leave it before its memory goes.
            unregisterTicks(c.get());
        }
    });
}

// Deactivation comes first, then OnDestroy while the whole tree still exists, then timers,
// routines and ticks are dropped, and only then is the memory freed. Components that were never
// awoken get no OnDestroy.
void Engine::destroyNow(GameObject* go) {
    if (go->activeInHierarchy()) go->refreshActive(false);
    std::vector<Component*> all;
    go->forEachComponent(all, true, true);
    for (Component* c : all)
        if (c->awoken_) guard(c, "OnDestroy", [c] { c->OnDestroy(); });
    dropObject(go);
    std::unique_ptr<GameObject> owned = go->detach();
    owned.reset();
}

void Engine::destroyNow(Component* c) {
    GameObject* go = c->gameObject();
    if (c->onEnableCalled_) {
        // Cleared before the call, so OnDisable runs once for the matching OnEnable even if the
        // handler leads back here.
        c->onEnableCalled_ = false;
        guard(c, "OnDisable", [c] { c->OnDisable(); });
    }
    if (c->awoken_) guard(c, "OnDestroy", [c] { c->OnDestroy(); });
    stopRoutines(c);
    cancelTimers(c, {}, true);
    unregisterTicks(c);
    go->detachComponent(c);
}

// ---------------------------------------------------------------- scenes

std::vector<GameObject*> Scene::roots() const {
    // Returns a snapshot, so buildScene and reset can destroy roots while they walk the result.
    std::vector<GameObject*> out;
    out.reserve(owned_.size());
    for (auto& r : owned_)
        out.push_back(r.get());
    return out;
}

void Scene::addRoot(std::unique_ptr<GameObject> go, int index) {
    go->scene_ = this;
    if (go->transform_.parent_) {
        // The ancestors' counts are adjusted while parent_ is still set; clearing it comes after.
        go->transform_.countIntoAncestors(-1);
        go->transform_.placementChanged();
    }
    go->transform_.parent_ = nullptr;
    // A negative index or one past the end appends: with three roots, index 1 inserts in second
    // place and index 5 goes last.
    size_t at =
        index < 0 || static_cast<size_t>(index) > owned_.size() ? owned_.size() : static_cast<size_t>(index);
    owned_.insert(owned_.begin() + static_cast<long>(at), std::move(go));
}

// Hands ownership to the caller, and dropping the result destroys the object. Returns null when
// the object is not a root of this scene.
std::unique_ptr<GameObject> Scene::removeRoot(GameObject* go) {
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](auto& u) { return u.get() == go; });
    if (it == owned_.end()) return nullptr;
    std::unique_ptr<GameObject> out = std::move(*it);
    owned_.erase(it);
    out->scene_ = nullptr;
    return out;
}

void Engine::forEachRoot(const std::function<void(GameObject*)>& f) const {
    // Walks the live lists, so the callback must not add or remove roots.
    for (auto& r : active_->owned_)
        f(r.get());
    for (auto& r : persistent_.owned_)
        f(r.get());
}

void Engine::setBuildList(std::vector<std::string> names) {
    buildList_ = std::move(names);
}

// A missing file gives an empty list without a log line. On a damaged one the names read before
// the error are kept.
static std::vector<std::string> readBuildList() {
    std::vector<std::string> out;
    std::ifstream in(assetPath("scenes/buildlist.json"));
    if (!in) return out;
    try {
        Json j = Json::parse(in);
        for (auto& s : j.at("scenes"))
            out.push_back(s.get<std::string>());
    } catch (const std::exception& e) {
        logf("Build list scenes/buildlist.json is damaged: ", e.what());
    }
    return out;
}

std::filesystem::path Engine::sceneFile(const std::string& nameOrPath) const {
    // Anything with a slash or a .json ending is taken as a path and returned unchanged; a plain
    // name such as "menu" becomes scenes/menu.json under the assets folder.
    if (nameOrPath.find('/') != std::string::npos || nameOrPath.ends_with(".json")) return nameOrPath;
    return assetPath("scenes/" + nameOrPath + ".json");
}

void Engine::loadScene(const std::string& nameOrPath) {
    // Only one request is kept, so the last call in a frame wins.
    pendingScene_ = nameOrPath;
}

void Engine::loadScene(int buildIndex) {
    if (buildList_.empty()) buildList_ = readBuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        logf("Scene with build index ", buildIndex, " couldn't be loaded: the build list has ",
             buildList_.size(), " scenes");
        // An index of 7 outside the list is remembered as "#7", since there is no file name to
        // report.
        refusedScene_ = "#" + std::to_string(buildIndex);
        // A running scene goes on as it is; with none there is nothing to show.
        if (runningScene_.empty()) loadFailed_ = true;
        return;
    }
    pendingScene_ = buildList_[static_cast<size_t>(buildIndex)];
}

bool Engine::loadSceneNow(const std::string& nameOrPath) {
    pendingScene_.reset();
    if (buildScene(nameOrPath)) return true;
    loadFailed_ = true;
    return false;
}

bool Engine::loadSceneNow(int buildIndex) {
    loadScene(buildIndex);
    if (!pendingScene_) return false;
    std::string n = *pendingScene_;
    pendingScene_.reset();
    if (buildScene(n)) return true;
    loadFailed_ = true;
    return false;
}

void Engine::doSceneLoad() {
    std::string n = *pendingScene_;
    // Cleared before building, so a load requested by the new scene's own callbacks survives and
    // runs at the end of the next frame.
    pendingScene_.reset();
    if (buildScene(n)) return;
    if (runningScene_.empty()) {
        loadFailed_ = true;
        return;
    }
    // The scene asked for is damaged or missing. The game neither stops nor stays behind the loading
    // screen that asked for it: it goes back to the main menu, loaded afresh, or, when the menu is the
    // scene refused, starts the running scene again. The old scene is untouched until one of them loads.
    const std::string refused = refusedScene_;
    // Index 1 of the build list is the menu. With fewer than two names, the running scene is the
    // one to go back to.
    std::string back = buildList_.size() > 1 ? buildList_[1] : runningScene_;
    // Compares files and not the given strings, because one scene can be requested by name or by
    // path. If the running scene is itself the refused one, nothing is built and the game stays as
    // it is.
    if (sceneFile(back) == sceneFile(n)) back = runningScene_;
    bool ok = sceneFile(back) != sceneFile(n) && buildScene(back);
    // A failed buildScene(back) would have overwritten the name; the scene originally asked for is
    // the one to report.
    refusedScene_ = refused;
    if (ok)
        logf("Scene: '", refused, "' cannot be loaded; back to '", active_->name(), "'");
    else
        logf("Scene: '", refused, "' cannot be loaded; the game stays in '", active_->name(), "'");
}

bool Engine::buildScene(const std::string& nameOrPath) {
    if (buildList_.empty()) buildList_ = readBuildList();
    auto next = std::make_unique<Scene>();
    std::filesystem::path file = sceneFile(nameOrPath);
    next->name_ = file.stem().string();
    auto it = std::find(buildList_.begin(), buildList_.end(), next->name_);
    // A scene that is not in the build list, such as one opened by path, gets index -1.
    next->buildIndex_ = it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
    try {
        // Build the whole new scene before touching the old one: a damaged file leaves the game as it was.
        SceneIO::loadSceneFile(file, *next);
    } catch (const std::exception& e) {
        log(e.what());
        refusedScene_ = next->name_;
        return false;
    }
    // Set only after the file has loaded, so a refused scene never becomes the one doSceneLoad
    // returns to.
    runningScene_ = nameOrPath;
    for (GameObject* r : active_->roots())
        destroyNow(r);
    // Carries out destroys queued by the old objects' OnDestroy before the systems hear that the
    // scene is gone.
    flushDestroys();
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_))
        s->onSceneUnloaded();
    // Must come before the roots are activated, so that code run by activation finds the new scene
    // through activeScene().
    active_ = std::move(next);
    // Walks a snapshot and checks each root's scene again, because activating an earlier root may
    // have moved a later one to the persistent scene.
    for (GameObject* r : active_->roots())
        if (r->scene() == active_.get()) r->refreshActive(true);
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_))
        s->onSceneLoaded(*active_);
    return true;
}

// Registered systems, the build list and the routine id counter are kept, so ids from before a
// reset are not handed out again.
void Engine::reset() {
    for (GameObject* r : active_->roots())
        destroyNow(r);
    for (GameObject* r : persistent_.roots())
        destroyNow(r);
    flushDestroys();
    // Throws away delayed destroys that are not due yet; the clock returns to 0 below, so their
    // times would mean nothing.
    destroys_.clear();
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_))
        s->onSceneUnloaded();
    routines_.clear();
    timers_.clear();
    startQueue_.clear();
    for (auto& t : ticks_)
        t.clear();
    active_ = std::make_unique<Scene>();
    active_->name_ = "Empty";
    pendingScene_.reset();
    loadFailed_ = false;
    refusedScene_.clear();
    runningScene_.clear();
    quit_ = false;
    time_ = unscaledTime_ = accumulator_ = 0;
    deltaTime_ = unscaledDelta_ = 0;
    timeScale_ = 1;
    frameCount_ = 0;
}

// ---------------------------------------------------------------- time

float Time::deltaTime() {
    return Engine::get().deltaTime();
}
float Time::unscaledDeltaTime() {
    return Engine::get().unscaledDeltaTime();
}
float Time::fixedDeltaTime() {
    return Engine::get().fixedDeltaTime;
}
double Time::time() {
    return Engine::get().time();
}
double Time::unscaledTime() {
    return Engine::get().unscaledTime();
}
float Time::timeScale() {
    return Engine::get().timeScale();
}
void Time::setTimeScale(float s) {
    Engine::get().setTimeScale(s);
}
long long Time::frameCount() {
    return Engine::get().frameCount();
}

// ---------------------------------------------------------------- assets folder

namespace {
std::filesystem::path& rootOverride() {
    static std::filesystem::path p;
    return p;
}

// An installed game keeps its assets at a fixed place relative to its binary (bin/ -> share/switchyard),
// wherever the prefix is; a development build finds none there and reads the source tree's.
const std::filesystem::path& installedAssets() {
    // Looked up once per run and then remembered, even when nothing was found.
    static const std::filesystem::path found = [] {
        std::error_code ec;
        // The error code form does not throw when the link cannot be read; the result is then
        // empty and assetRoot() goes on to the source tree.
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec || exe.empty()) return std::filesystem::path();
        std::filesystem::path dir = (exe.parent_path() / SWITCHYARD_ASSETS_FROM_BINARY).lexically_normal();
        // The folder counts as installed assets only if it contains a scenes directory.
        return std::filesystem::is_directory(dir / "scenes", ec) ? dir : std::filesystem::path();
    }();
    return found;
}
} // namespace

std::filesystem::path assetRoot() {
    if (!rootOverride().empty()) return rootOverride();
    // A variable that is set but empty counts as not set. It is read on every call, unlike the
    // installed folder.
    if (const char* env = std::getenv("SWITCHYARD_ASSETS"); env && *env) return env;
    if (!installedAssets().empty()) return installedAssets();
    return std::filesystem::path(SWITCHYARD_SOURCE_DIR) / "assets";
}

void setAssetRoot(const std::filesystem::path& p) {
    // An empty path removes the override and brings back the normal search.
    rootOverride() = p;
}

std::filesystem::path assetPath(const std::filesystem::path& relative) {
    // If `relative` is in fact an absolute path, the path operator discards the root and returns
    // it alone.
    return assetRoot() / relative;
}

} // namespace engine
