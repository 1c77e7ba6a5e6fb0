#pragma once
// Objects, transforms and components: the scene graph every game component lives in.
//
// Lifecycle, in the order the engine calls it (pinned by the LifecycleOrder test):
//   Awake      once, when the object is first active in the hierarchy (also for disabled components)
//   OnEnable   each time the component becomes enabled and its object active in the hierarchy
//   Start      once, before the component's first FixedUpdate/Update, only while enabled; components
//              that appear during a frame start at the beginning of the next frame
//   FixedUpdate each physics step; Update each frame; LateUpdate after every Update of the frame
//   OnDisable  each time enabled-and-active ends (also before OnDestroy)
//   OnDestroy  once, when Destroy takes effect at the end of the frame (only if Awake ran)
// Only components that override Update, FixedUpdate or LateUpdate are ticked.
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

#include <coroutine>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class GameObject;
class Component;
class Collider;
struct Collision;
struct PointerEventData;
class Routine;
struct ComponentType;
class Scene;
namespace detail {
struct ColliderEntry;
}

/// @brief Placement of an object: local position, rotation and scale under its parent.
class Transform {
  public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int i) const;
    /// @brief Topmost ancestor (itself for a root).
    Transform* root() const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    /// @brief Descendant by relative path ("a/b/c"), inactive ones included; nullptr if none.
    GameObject* find(std::string_view path) const;

    /// @brief Reparents; with worldPositionStays the world placement is kept. nullptr makes it a scene root.
    void setParent(GameObject* newParent, bool worldPositionStays = true);
    void setParent(Transform* newParent, bool worldPositionStays = true);

    ~Transform();

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) {
        if (p != localPosition_) placementChanged();
        localPosition_ = p;
    }
    void setLocalRotation(Quat q) {
        if (q != localRotation_) placementChanged();
        localRotation_ = q;
    }
    void setLocalScale(Vec3 s) {
        if (s != localScale_) placementChanged();
        localScale_ = s;
    }

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return math::toEuler(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(math::fromEuler(degrees)); }
    Vec3 localEulerAngles() const { return math::toEuler(localRotation_); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(math::fromEuler(degrees)); }
    Vec3 lossyScale() const;
    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 up() const { return rotation() * math::kUp; }
    Vec3 right() const { return rotation() * math::kRight; }
    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    void translate(Vec3 delta) { setPosition(position() + delta); }
    void rotate(Vec3 eulerDegrees);
    /// @brief Turns +Z toward the target point.
    void lookAt(Vec3 target, Vec3 up = math::kUp);

    /// @brief Internal: the transforms whose local placement or parent changed since the physics world
    /// last took them, so it looks at those subtrees alone. Past kMax entries only `overflow` is set
    /// (nobody took them for long): the next taker looks at everything.
    struct MovedList {
        static constexpr size_t kMax = 1 << 16;
        std::vector<Transform*> moved; // entries of destroyed transforms are null
        bool overflow = false;
        /// @brief Empties the list; the transforms in it are noted again at their next change.
        void clear();
    };
    static MovedList& movedList();

    /// @brief Changes whenever the local placement or the parent changes; never the same for two transforms.
    uint64_t stamp() const { return stamp_; }

    /// @brief Internal: the physics entries of this object's colliders (owned by the physics world).
    detail::ColliderEntry* colliderEntries = nullptr;
    /// @brief Internal: physics entries on this transform and below it, so that the physics world passes
    /// over the parts of a moved subtree that hold none (a vehicle's model under its collider).
    uint32_t collidersBelow() const { return collidersBelow_; }
    /// @brief Internal: the physics world notes an entry coming or going here; the ancestors count it too.
    void countColliders(int delta);
    /// @brief Changes whenever any transform gets a new parent.
    static uint64_t hierarchyVersion() { return hierarchyVersion_; }

  private:
    friend class GameObject;
    friend class Scene;
    friend struct SceneIOAccess;
    void placementChanged() {
        stamp_ = ++lastStamp_;
        if (cached_) dropCachedWorld();
        if (!inMovedList_) noteMoved();
    }
    /// Forgets the world placement kept here and below. A transform that keeps some has ancestors that
    /// all keep some, so the walk stops where nothing is kept.
    void dropCachedWorld();
    /// Makes sure the parent keeps its world placement before this one keeps any (see dropCachedWorld).
    void holdParentChain() const;
    void noteMoved();
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<GameObject*> children_; // owned by the GameObject tree
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    bool inMovedList_ = false;
    uint32_t movedSlot_ = 0;
    uint32_t collidersBelow_ = 0;
    // World placement as last worked out (each from the parent's, or level by level for the position,
    // exactly as without the cache), valid while the bit is set.
    enum : uint8_t {
        kWorldPosition = 1,
        kWorldRotation = 2,
        kWorldScale = 4,
        kWorldMatrix = 8,
        kWorldInverse = 16
    };
    mutable uint8_t cached_ = 0;
    mutable Vec3 worldPosition_{0.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1.0f};
    mutable glm::mat4 worldMatrix_{1.0f};
    mutable glm::mat4 worldInverse_{1.0f}; // of worldMatrix_: what points are brought home by
    static inline uint64_t hierarchyVersion_ = 0;
    /// Adds (or takes away) this subtree's collider entries to every ancestor.
    void countIntoAncestors(int sign);
    static inline uint64_t lastStamp_ = 0;
    uint64_t stamp_ = ++lastStamp_; // new at every change of the local placement or of the parent
};

/// @brief The change stamps of a transform and of its ancestors as last taken: a cheap way for one reader
/// to tell that a world placement needs working out again. Stamps are unique across all transforms, so a
/// different transform, a new parent or any change on the way up reads as a change.
class PlacementKey {
  public:
    /// @brief Takes the chain of t; true when it differs from the one kept (or none was kept yet).
    bool update(const Transform& t) {
        if (valid_ && same(t)) return false;
        take(t);
        return true;
    }

  private:
    static constexpr size_t kNear = 3; // most objects sit this close to their root: kept inline
    uint64_t& link(size_t i) { return i < kNear ? near_[i] : far_[i - kNear]; }
    uint64_t link(size_t i) const { return i < kNear ? near_[i] : far_[i - kNear]; }
    bool same(const Transform& t) const {
        size_t n = 0;
        for (const Transform* p = &t; p; p = p->parent(), ++n)
            if (n == depth_ || link(n) != p->stamp()) return false;
        return n == depth_;
    }
    void take(const Transform& t);
    uint64_t near_[kNear] = {};
    std::vector<uint64_t> far_;
    size_t depth_ = 0;
    bool valid_ = false;
};

/// @brief A scene object: name, tag, active flag, transform, components and children.
class GameObject : public Trackable {
  public:
    /// @brief Makes a new active object as a root of the active scene (or under parent).
    static GameObject* create(std::string name, GameObject* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) {
        name_ = std::move(n);
        ++namesVersion_;
    }
    /// @brief Changes whenever any object is renamed (with Transform::hierarchyVersion, what paths find).
    static uint64_t namesVersion() { return namesVersion_; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer = 0;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const;
    GameObject* root();
    /// @brief Slash-separated names from the scene root ("Canvas/Panel/Button").
    std::string path() const;
    /// @brief The scene it belongs to (nullptr for templates).
    Scene* scene() const;
    bool isTemplate() const;

    // Components.
    template <typename T> T* addComponent();
    Component* addComponent(const ComponentType& type);
    template <typename T> T* getComponent() const;
    template <typename T> std::vector<T*> getComponents() const;
    /// @brief Self first, then descendants depth-first; active objects only unless includeInactive.
    template <typename T> T* getComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <typename T> T* getComponentInParent() const;
    /// @brief Whether the i-th component (in components() order) is a T; a table read after the first ask.
    template <typename T> bool componentIs(size_t i) const;
    Component* getComponentByTypeName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// @brief Calls the handler `name` on every component of this object (if it is active).
    /// @param requireReceiver log a line when no component handles it
    void sendMessage(std::string_view name, const Value& arg = {}, bool requireReceiver = true);
    /// @brief sendMessage on this object and every active descendant, depth-first.
    void broadcastMessage(std::string_view name, const Value& arg = {}, bool requireReceiver = true);

    // Global lookups, in hierarchy order (active scene roots in order, depth-first, then the
    // objects that survive scene loads).
    /// @brief First active object of that name; a name with "/" is a path from a scene root.
    static GameObject* find(std::string_view nameOrPath);
    static GameObject* findWithTag(std::string_view tag);
    static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);
    template <typename T> static T* findObjectOfType();
    template <typename T> static std::vector<T*> findObjectsOfType();

    /// @brief Internal: visits the subtree depth-first, self first.
    template <typename F> void visit(F&& f, bool includeInactive = true);

  private:
    friend class Transform;
    friend class Component;
    friend class Engine;
    friend class SceneIO;
    friend class Scene;
    friend struct SceneIOAccess;
    GameObject(std::string name);
    void addChildOwned(std::unique_ptr<GameObject> child, int index = -1);
    std::unique_ptr<GameObject> detach();
    void refreshActive(bool parentActive);
    void collectActiveChanges(bool parentActive, std::vector<Ref<GameObject>>& changed);
    void forEachComponent(std::vector<Component*>& out, bool children, bool includeInactive) const;
    /// Calls f with each component of type T here and below, depth first and itself first, until f
    /// returns false; false when it was stopped.
    template <typename T, typename F> bool eachInChildren(F& f, bool includeInactive) const;

    std::string name_;

    static inline uint64_t namesVersion_ = 0;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool awoken_ = false;
    bool destroyQueued_ = false;
    Scene* scene_ = nullptr; // set on roots and inherited through parent
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    // The type of each component, in the same order: lookups read this index, not the components.
    std::vector<const ComponentType*> componentTypes_;
    std::vector<std::unique_ptr<GameObject>> ownedChildren_;
    void attachComponent(std::unique_ptr<Component> c);
    void detachComponent(const Component* c);
};

/// @brief Base of every component. Game components override the lifecycle callbacks they need.
class Component : public Trackable {
  public:
    Component() = default;
    ~Component() override;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    const std::string& name() const;
    const ComponentType& type() const { return *type_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const;
    const std::string& tag() const;
    bool compareTag(std::string_view t) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* other) { (void)other; }
    virtual void OnTriggerStay(Collider* other) { (void)other; }
    virtual void OnTriggerExit(Collider* other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    /// @brief A press on this object's world collider (or a click on it), found by the camera ray.
    virtual void OnMouseDown() {}
    virtual void OnMouseUp() {}

    template <typename T> T* getComponent() const { return owner_->getComponent<T>(); }
    template <typename T> T* getComponentInChildren(bool includeInactive = false) const {
        return owner_->getComponentInChildren<T>(includeInactive);
    }

    // Timers by name, in scaled game time. They call the handler registered under that name.
    void Invoke(std::string_view name, float delay);
    /// @brief First call after `first` seconds, then every `period` seconds, keeping the remainder.
    void InvokeRepeating(std::string_view name, float first, float period);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    /// @brief Starts a routine; it runs at once up to its first wait. Returns an id for StopCoroutine.
    int StartCoroutine(Routine routine);
    void StopCoroutine(int id);
    void StopAllCoroutines();

    void SendMessage(std::string_view name, const Value& arg = {}, bool requireReceiver = true) {
        owner_->sendMessage(name, arg, requireReceiver);
    }
    void BroadcastMessage(std::string_view name, const Value& arg = {}, bool requireReceiver = true) {
        owner_->broadcastMessage(name, arg, requireReceiver);
    }
    /// @brief Calls this component's own handler `name`; false if it has none.
    bool callHandler(std::string_view name, const Value& arg = {});

  private:
    friend class GameObject;
    friend class Engine;
    friend class SceneIO;
    friend struct ComponentType;
    friend struct SceneIOAccess;
    GameObject* owner_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool onEnableCalled_ = false; // OnEnable ran without a matching OnDisable
    bool destroyQueued_ = false;
    int tickSlot_[3] = {-1, -1, -1};
};

/// @brief Destroys an object (with its children) or a component at the end of the frame.
void destroy(GameObject* go, float delay = 0.0f);
void destroy(Component* c, float delay = 0.0f);
/// @brief Deep copy of a template or object: root renamed with "(Clone)", inner references remapped.
GameObject* instantiate(const GameObject* original, GameObject* parent = nullptr,
                        bool worldPositionStays = false);
GameObject* instantiate(const GameObject* original, Vec3 position, Quat rotation,
                        GameObject* parent = nullptr);
/// @brief Keeps a root object alive across scene loads.
void dontDestroyOnLoad(GameObject* go);

} // namespace engine

#include "engine/core/Object.inl"
