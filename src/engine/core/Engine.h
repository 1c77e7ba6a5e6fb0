#pragma once
// The engine: scenes, the frame loop, time, timers, routines and end-of-frame work.
//
// One frame, in order:
//   1. time advances (scaled delta = frame time x time scale)
//   2. Start of every component that appeared since the last frame
//   3. physics steps of 0.02 s of scaled time from the accumulator: FixedUpdate, then the physics
//      world (triggers and collisions are reported inside this step)
//   4. input: pointer and key events (systems' onInput)
//   5. Update
//   6. timers due in scaled time fire; routines waiting on seconds or next_frame resume
//   7. LateUpdate, then systems' onLateUpdate (animation, audio)
//   8. drawing (systems' onRender)
//   9. routines waiting on end_of_frame resume
//  10. destroyed objects go; a requested scene load happens
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// @brief A loaded scene: its name, build index and root objects.
class Scene {
  public:
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    std::vector<GameObject*> roots() const;
    /// @brief Scene-wide data that systems read (sky, ambient light...): the "environment" object of the
    /// file.
    Json environment = Json::object();

  private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    friend class SceneIO;
    std::string name_;
    int buildIndex_ = -1;
    std::vector<std::unique_ptr<GameObject>> owned_;

  public:
    /// @brief Internal: takes ownership of a root object (no lifecycle calls).
    void addRoot(std::unique_ptr<GameObject> go, int index = -1);
    std::unique_ptr<GameObject> removeRoot(GameObject* go);
};

/// @brief Hooks for the engine's own subsystems (physics, input, animation, audio, drawing).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void onFixedStep(float dt) { (void)dt; }
    virtual void onInput() {}
    virtual void onLateUpdate(float dt) { (void)dt; }
    virtual void onRender() {}
    /// @brief Called after the old scene's objects are gone and before the new one is built.
    virtual void onSceneUnloaded() {}
    virtual void onSceneLoaded(Scene&) {}
};

/// @brief Game time, as game components read it.
class Time {
  public:
    /// @brief Scaled seconds of this frame (the fixed step inside FixedUpdate).
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    /// @brief Scaled seconds since start.
    static double time();
    static double unscaledTime();
    static float timeScale();
    static void setTimeScale(float s);
    static long long frameCount();
};

class Engine {
  public:
    static Engine& get();

    // Scenes.
    void setBuildList(std::vector<std::string> names);
    const std::vector<std::string>& buildList() const { return buildList_; }
    /// @brief Requests a load by name (a build-list name or a path to a scene file); done at the end of the
    /// frame.
    void loadScene(const std::string& nameOrPath);
    void loadScene(int buildIndex);
    /// @brief Loads now (between frames): for start-up and tests. Returns false and logs if the file is bad.
    bool loadSceneNow(const std::string& nameOrPath);
    bool loadSceneNow(int buildIndex);
    bool sceneLoadPending() const { return pendingScene_.has_value(); }
    Scene& activeScene() { return *active_; }
    /// @brief The hidden holder of objects that survive scene loads.
    Scene& persistentScene() { return persistent_; }
    /// @brief File of a scene name: assets/scenes/NAME.json, or the path itself.
    std::filesystem::path sceneFile(const std::string& nameOrPath) const;
    /// @brief True after a scene file failed to load (the runner exits non-zero).
    bool loadFailed() const { return loadFailed_; }
    void clearLoadFailed() { loadFailed_ = false; }
    /// @brief Name of the scene last refused (its file's stem, or "#N" for a bad build index), or empty.
    ///
    /// A load asked for while a scene runs (loadScene) that cannot be built, from a damaged or missing file
    /// or a bad build index, does not end the game: it goes back to the main menu (build index 1), loaded
    /// afresh, or starts the running scene again when the menu is the one refused, or, if neither loads,
    /// stays in the running scene. loadFailed() is then left false; it is set only when there is no scene
    /// to go on in (at start) and by a failed loadSceneNow.
    const std::string& refusedScene() const { return refusedScene_; }
    /// @brief Forgets the last refusal (reset does too).
    void clearRefusedScene() { refusedScene_.clear(); }

    // The loop.
    /// @brief Runs one frame of dt unscaled seconds.
    void frame(double dt);
    /// @brief Runs frames of dt until `seconds` of unscaled time passed.
    void runFor(double seconds, double dt = 1.0 / 60.0);
    void addSystem(EngineSystem* s);
    void removeSystem(EngineSystem* s);
    /// @brief Destroys everything (scenes, persistent objects, routines, timers) and resets time; for tests.
    void reset();
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }
    bool headless = true;

    // Time.
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s);
    float fixedDeltaTime = 0.02f;
    /// @brief Largest scaled time one frame may feed the physics accumulator.
    float maximumDeltaTime = 1.0f / 3.0f;
    long long frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixed_; }
    float deltaTime() const { return inFixed_ ? fixedDeltaTime : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }

    // Guarded calls into game code: an exception becomes one log line and the game goes on.
    template <typename F> bool guard(const Component* c, const char* what, F&& f);

    // Internal, used by objects and components.
    void registerTicks(Component* c);
    void unregisterTicks(Component* c);
    void queueStart(Component* c);
    void queueDestroy(GameObject* go, float delay);
    void queueDestroy(Component* c, float delay);
    void addTimer(Component* c, std::string name, double first, double period);
    void cancelTimers(const Component* c, std::string_view name, bool all);
    bool hasTimer(const Component* c, std::string_view name, bool any) const;
    int startRoutine(Component* c, Routine r);
    /// @brief Routines started and not yet ended or stopped.
    int activeRoutineCount() const;
    void stopRoutine(const Component* c, int id);
    void stopRoutines(const Component* c);
    void forEachRoot(const std::function<void(GameObject*)>& f) const;
    void keepAcrossLoads(GameObject* go);
    void dropObject(GameObject* go); // forget timers/routines of a dying object's components
    void resumeRoutines(WaitKind which);
    void logException(const Component* c, const char* what, const char* text);

  private:
    Engine();
    void flushDestroys();
    void doSceneLoad();
    bool buildScene(const std::string& nameOrPath);
    void destroyNow(GameObject* go);
    void destroyNow(Component* c);
    void runTimers();
    void tick(int slot);

    std::vector<std::string> buildList_;
    std::unique_ptr<Scene> active_;
    Scene persistent_;
    std::optional<std::string> pendingScene_;
    bool loadFailed_ = false;
    std::string refusedScene_;
    std::string runningScene_; // what the running scene was loaded from; empty before the first load
    bool quit_ = false;
    std::vector<EngineSystem*> systems_;

    double time_ = 0, unscaledTime_ = 0, accumulator_ = 0;
    float deltaTime_ = 0, unscaledDelta_ = 0, timeScale_ = 1;
    long long frameCount_ = 0;
    bool inFixed_ = false;

    std::vector<Component*> ticks_[3]; // Update, LateUpdate, FixedUpdate
    std::vector<Ref<Component>> startQueue_;
    struct PendingDestroy {
        Ref<GameObject> go;
        Ref<Component> comp;
        double at;
    };
    std::vector<PendingDestroy> destroys_;
    struct Timer {
        Ref<Component> owner;
        const Component* ownerKey;
        std::string name;
        double next;
        double period; // <= 0: once
        bool cancelled = false;
    };
    std::vector<Timer> timers_;
    bool timersDirty_ = false;
    friend struct RoutineState;
    std::vector<std::unique_ptr<RoutineState>> routines_;
    int nextRoutineId_ = 1;
};

template <typename F> bool Engine::guard(const Component* c, const char* what, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        logException(c, what, e.what());
    } catch (...) {
        logException(c, what, "unknown error");
    }
    return false;
}

/// @brief The path of a file under the assets folder.
std::filesystem::path assetPath(const std::filesystem::path& relative);
/// @brief The assets folder: $SWITCHYARD_ASSETS, else an installed game's (share/switchyard beside the
/// binary's bin/), else the source tree's assets/.
std::filesystem::path assetRoot();
void setAssetRoot(const std::filesystem::path& p);

} // namespace engine
