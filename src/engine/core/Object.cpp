/*
 * Runs the object tree: ownership of children and components, world placement, activation
 * callbacks, lookups and message delivery. A parent owns its children and keeps a matching list of
 * raw pointers in its transform, while a root is owned by its scene. Reparenting detaches,
 * attaches and then refreshes activity, which is what leads to Awake, OnEnable and OnDisable.
 * World values are worked out on demand up the parent chain and remembered in the bits of cached_
 * until dropCachedWorld clears them. Timers, coroutines and delayed destruction are handed to the
 * Engine.
 */
#include "engine/core/Object.h"

#include "engine/Log.h"
#include "engine/core/Engine.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

namespace engine {

// ---------------------------------------------------------------- Transform

Transform::~Transform() {
    // The slot is blanked, not erased: erasing would shift the entries behind it and make their
    // movedSlot_ wrong.
    if (inMovedList_) movedList().moved[movedSlot_] = nullptr;
}

Transform::MovedList& Transform::movedList() {
    // Never destroyed: objects that outlive main still leave it.
    static MovedList* list = new MovedList();
    return *list;
}

void Transform::MovedList::clear() {
    // Destroyed transforms have left null slots. The others must lose their mark before the slots
    // go, or their destructors would write to an index that no longer exists.
    for (Transform* t : moved)
        if (t) t->inMovedList_ = false;
    moved.clear();
    overflow = false;
}

void Transform::noteMoved() {
    MovedList& l = movedList();
    // A full list takes no more entries, and overflow is the only sign that it is incomplete. The
    // transform turned away is not marked, so its destructor looks for no slot.
    if (l.moved.size() >= MovedList::kMax) {
        l.overflow = true;
        return;
    }
    inMovedList_ = true;
    movedSlot_ = static_cast<uint32_t>(l.moved.size());
    l.moved.push_back(this);
}

// collidersBelow_ covers the transform itself and everything under it, so a change is added here
// and on each ancestor. The sum is done in signed 64 bits because delta may be negative.
void Transform::countColliders(int delta) {
    for (Transform* t = this; t; t = t->parent_)
        t->collidersBelow_ = static_cast<uint32_t>(static_cast<int64_t>(t->collidersBelow_) + delta);
}

// Adds or removes the count of a whole subtree on its ancestors, so parent_ must be set during the
// call: addChildOwned links first, detach unlinks afterwards. With 3 colliders in the subtree and
// a sign of -1, each ancestor loses 3. The version goes up even when there are no colliders to
// count.
void Transform::countIntoAncestors(int sign) {
    ++hierarchyVersion_;
    if (collidersBelow_ == 0) return;
    const int64_t d = sign * static_cast<int64_t>(collidersBelow_);
    for (Transform* t = parent_; t; t = t->parent_)
        t->collidersBelow_ = static_cast<uint32_t>(static_cast<int64_t>(t->collidersBelow_) + d);
}

GameObject* Transform::child(int i) const {
    return i >= 0 && i < childCount() ? children_[static_cast<size_t>(i)] : nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return const_cast<Transform*>(t);
}

// A root is looked up in its scene's list of roots; a root without a scene reports 0.
int Transform::siblingIndex() const {
    if (parent_) {
        auto& sib = parent_->children_;
        return static_cast<int>(std::find(sib.begin(), sib.end(), owner_) - sib.begin());
    }
    if (Scene* s = owner_->scene()) {
        auto roots = s->roots();
        return static_cast<int>(std::find(roots.begin(), roots.end(), owner_) - roots.begin());
    }
    return 0;
}

// Does nothing for roots. The index counts the siblings left after this object is taken out:
// moving A to 1 in [A, B, C] gives [B, A, C]. A negative or too large index puts it last.
void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    GameObject* p = parent_->owner_;
    auto self = owner_->detach();
    p->addChildOwned(std::move(self), index);
}

// Goes down one name per level, taking the first child that matches and never going back to try a
// namesake. Inactive children match too. An empty path gives null, and a trailing slash is
// ignored, so "a/" finds the same child as "a".
GameObject* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        GameObject* next = nullptr;
        for (GameObject* c : cur->children_)
            if (c->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = &next->transform();
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : cur->owner_;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    setParent(newParent ? newParent->owner_ : nullptr, worldPositionStays);
}

void Transform::setParent(GameObject* newParent, bool worldPositionStays) {
    // Moving a root to a null parent also ends here, as both sides are null.
    if ((newParent ? &newParent->transform() : nullptr) == parent_) return;
    for (Transform* t = newParent ? &newParent->transform() : nullptr; t; t = t->parent_)
        if (t == this) return; // would make a cycle
    // The world placement and the scene are both found through the parent chain, so they have to
    // be read before detach cuts it.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    Scene* scene = owner_->scene();
    auto self = owner_->detach();
    if (newParent) {
        newParent->addChildOwned(std::move(self));
    } else {
        Scene* target = scene ? scene : &Engine::get().activeScene();
        target->addRoot(std::move(self));
    }
    // With the new parent in place, the local values are worked out afresh from the saved world
    // ones. A world scale of 6 under a parent scale of 2 becomes a local 3; where the parent's
    // scale is 0 no division is possible and the world value is used as it is. Without
    // worldPositionStays the local values stay and the object may jump.
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    // Comes last because it can run callbacks, which should see the final parent and placement.
    owner_->refreshActive(parent_ ? parent_->owner_->activeInHierarchy() : true);
}

// Stops at a transform with nothing cached, relying on the rule that nothing below it is cached
// either. Any getter that caches a value must therefore leave something cached in its parent as
// well.
void Transform::dropCachedWorld() {
    if (!cached_) return;
    cached_ = 0;
    for (GameObject* c : children_)
        c->transform_.dropCachedWorld();
}

// Keeps the rule of dropCachedWorld for position(), whose use of transformPoint caches nothing in
// the ancestors. Without it, a later move of an ancestor could stop at an uncached parent and
// leave this position stale. Calling rotation() on the parent fills the chain upwards as far as
// needed.
void Transform::holdParentChain() const {
    if (parent_ && !parent_->cached_) parent_->rotation();
}

glm::mat4 Transform::localToWorld() const {
    if (cached_ & kWorldMatrix) return worldMatrix_;
    // Read from right to left: a point is scaled, then turned, then offset.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                  glm::scale(glm::mat4(1.0f), localScale_);
    worldMatrix_ = parent_ ? parent_->localToWorld() * m : m;
    cached_ |= kWorldMatrix;
    return worldMatrix_;
}

Vec3 Transform::position() const {
    if (cached_ & kWorldPosition) return worldPosition_;
    holdParentChain();
    worldPosition_ = parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
    cached_ |= kWorldPosition;
    return worldPosition_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    // Each level's scale, turn and offset in turn, innermost first: the same affine map as the product
    // of the matrices, at a fraction of the work.
    Vec3 p = local;
    // With a scale of 2, no turn and an offset of (5, 0, 0), the local point (1, 0, 0) becomes (7,
    // 0, 0), which is then a local point of the parent.
    for (const Transform* t = this; t; t = t->parent_)
        p = t->localPosition_ + t->localRotation_ * (t->localScale_ * p);
    return p;
}

void Transform::setPosition(Vec3 world) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
    if (cached_ & kWorldRotation) return worldRotation_;
    worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
    cached_ |= kWorldRotation;
    return worldRotation_;
}

void Transform::setRotation(Quat world) {
    // World rotation is parent times local, so the local one is the parent's inverse times world.
    const Quat q = parent_ ? glm::inverse(parent_->rotation()) * world : world;
    // Most turns handed in are unit already (a slerp, a look rotation): normalising again would only
    // move the last bit.
    const float n = glm::dot(q, q);
    // n is the squared length of q, and the tolerance of four epsilons is about 4.8e-7.
    setLocalRotation(std::abs(n - 1.0f) <= 4.0f * std::numeric_limits<float>::epsilon() ? q
                                                                                        : glm::normalize(q));
}

// Multiplies the scales axis by axis and ignores rotations, so under a turned parent with uneven
// scale it only approximates what localToWorld does.
Vec3 Transform::lossyScale() const {
    if (cached_ & kWorldScale) return worldScale_;
    worldScale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
    cached_ |= kWorldScale;
    return worldScale_;
}

glm::mat4 Transform::worldToLocal() const {
    if (cached_ & kWorldInverse) return worldInverse_;
    worldInverse_ = glm::inverse(localToWorld());
    cached_ |= kWorldInverse;
    return worldInverse_;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    return Vec3(worldToLocal() * Vec4(world, 1.0f));
}

void Transform::rotate(Vec3 eulerDegrees) {
    // Multiplying on the right turns about the object's own axes, not the parent's. Normalising
    // keeps rounding errors from building up over many small turns.
    setLocalRotation(glm::normalize(localRotation_ * math::fromEuler(eulerDegrees)));
}

void Transform::lookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // A target at the transform's own position gives no direction, so the rotation is left alone.
    if (glm::length(d) > 1e-9f) setRotation(math::lookRotation(d, up));
}

// ---------------------------------------------------------------- PlacementKey

void PlacementKey::take(const Transform& t) {
    // Stamps are taken from the transform upwards, nearest first. Levels from kNear on need room
    // in far_, which grows by one entry when the chain is deeper than before.
    size_t n = 0;
    for (const Transform* p = &t; p; p = p->parent(), ++n) {
        if (n >= kNear && n - kNear == far_.size()) far_.emplace_back();
        link(n) = p->stamp();
    }
    depth_ = n;
    // A shorter chain than last time must not leave old stamps behind, so far_ is cut to the
    // levels beyond kNear: a depth of kNear + 2 keeps two.
    far_.resize(n > kNear ? n - kNear : 0);
    valid_ = true;
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(this) {}

// The order is explicit so that children are destroyed while this object's own components still
// exist.
GameObject::~GameObject() {
    // Children and components go with the object; their tokens expire with them.
    ownedChildren_.clear();
    components_.clear();
    componentTypes_.clear();
}

// componentTypes_ runs parallel to components_, index for index. type_ must already be set, and it
// is read before the move empties c.
void GameObject::attachComponent(std::unique_ptr<Component> c) {
    componentTypes_.push_back(c->type_);
    components_.push_back(std::move(c));
}

void GameObject::detachComponent(const Component* c) {
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i].get() == c) {
            componentTypes_.erase(componentTypes_.begin() + static_cast<long>(i));
            components_.erase(components_.begin() + static_cast<long>(i));
            return;
        }
}

// The object is linked into the tree before its activity is refreshed, because only an object that
// reaches a scene can become active. Under a template parent it stays inactive and gets no
// callbacks.
GameObject* GameObject::create(std::string name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    if (parent) {
        parent->addChildOwned(std::move(owned));
        go->refreshActive(parent->activeInHierarchy());
    } else {
        Engine::get().activeScene().addRoot(std::move(owned));
        go->refreshActive(true);
    }
    return go;
}

GameObject* GameObject::parent() const {
    return transform_.parent_ ? transform_.parent_->owner_ : nullptr;
}

GameObject* GameObject::root() {
    return transform_.root()->owner_;
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* g = parent(); g; g = g->parent())
        p = g->name_ + "/" + p;
    return p;
}

// Only the root's scene_ counts; addChildOwned clears it on children, so the answer comes from
// climbing up.
Scene* GameObject::scene() const {
    const GameObject* r = this;
    while (r->parent())
        r = r->parent();
    return r->scene_;
}

bool GameObject::isTemplate() const {
    return scene() == nullptr;
}

void GameObject::addChildOwned(std::unique_ptr<GameObject> child, int index) {
    GameObject* c = child.get();
    c->transform_.parent_ = &transform_;
    // Needs parent_ from the line above, since the counting starts there.
    c->transform_.countIntoAncestors(+1);
    c->transform_.placementChanged();
    c->scene_ = nullptr;
    size_t at = index < 0 || static_cast<size_t>(index) > ownedChildren_.size() ? ownedChildren_.size()
                                                                                : static_cast<size_t>(index);
    // Both lists get the child at the same index, so ownership order and the order seen through
    // child() stay equal.
    ownedChildren_.insert(ownedChildren_.begin() + static_cast<long>(at), std::move(child));
    transform_.children_.insert(transform_.children_.begin() + static_cast<long>(at), c);
}

// Hands ownership to the caller; dropping the result destroys the object and its subtree. No
// activity is refreshed here, so the caller has to do that once the object has its new place.
std::unique_ptr<GameObject> GameObject::detach() {
    if (Transform* p = transform_.parent_) {
        GameObject* po = p->owner_;
        auto& owned = po->ownedChildren_;
        auto it = std::find_if(owned.begin(), owned.end(), [&](auto& u) { return u.get() == this; });
        // Ownership is moved out before the erase, which would otherwise destroy this object.
        std::unique_ptr<GameObject> self = std::move(*it);
        owned.erase(it);
        auto& raw = p->children_;
        raw.erase(std::remove(raw.begin(), raw.end(), this), raw.end());
        // Must come before parent_ is cleared, or the old ancestors would keep counting these
        // colliders.
        transform_.countIntoAncestors(-1);
        transform_.parent_ = nullptr;
        transform_.placementChanged();
        return self;
    }
    if (scene_) return scene_->removeRoot(this);
    return nullptr;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    GameObject* p = parent();
    refreshActive(p ? p->activeInHierarchy() : true);
}

// Lists the objects whose state flips, parents before children. The scene test keeps templates
// inactive whatever their own flag says. Refs are collected because a callback may destroy an
// object further down the list.
void GameObject::collectActiveChanges(bool parentActive, std::vector<Ref<GameObject>>& changed) {
    bool now = parentActive && activeSelf_ && scene() != nullptr;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        changed.emplace_back(this);
    }
    for (GameObject* k : transform_.children_)
        k->collectActiveChanges(activeInHierarchy_, changed);
}

void GameObject::refreshActive(bool parentActive) {
    // The whole subtree changes first and the callbacks follow, top down: an Awake that looks at its
    // children already sees them active, as a freshly activated hierarchy should.
    std::vector<Ref<GameObject>> changed;
    collectActiveChanges(parentActive, changed);
    Engine& eng = Engine::get();
    for (auto& ref : changed) {
        GameObject* g = ref.get();
        if (!g) continue;
        // Callbacks may add components and so reallocate components_; the loops run over this copy
        // instead. A component added meanwhile gets its callbacks from addComponent.
        std::vector<Component*> comps;
        comps.reserve(g->components_.size());
        for (auto& c : g->components_)
            comps.push_back(c.get());
        // The state is read now, not taken from the time of collection, since an earlier callback
        // may have changed it again. The per-component flags keep a repeated pass from calling
        // anything twice.
        if (g->activeInHierarchy_) {
            g->awoken_ = true;
            for (Component* c : comps) {
                if (!g->activeInHierarchy_) break; // a callback deactivated it again
                if (!c->awoken_) {
                    // Set before the call, so that a nested refresh started from Awake does not
                    // run it again.
                    c->awoken_ = true;
                    eng.guard(c, "Awake", [&] { c->Awake(); });
                }
                // Checked after Awake, which may have disabled the component, deactivated the
                // object or already led to OnEnable.
                if (c->enabled_ && g->activeInHierarchy_ && !c->onEnableCalled_) {
                    c->onEnableCalled_ = true;
                    eng.registerTicks(c);
                    // Start is queued only until it has run once, while OnEnable comes back with
                    // each activation.
                    if (!c->started_) eng.queueStart(c);
                    eng.guard(c, "OnEnable", [&] { c->OnEnable(); });
                }
            }
        } else {
            for (Component* c : comps) {
                // Coroutines are stopped for disabled components too. Merely disabling a component
                // through setEnabled makes no such call.
                eng.stopRoutines(c);
                if (c->onEnableCalled_) {
                    c->onEnableCalled_ = false;
                    eng.unregisterTicks(c);
                    eng.guard(c, "OnDisable", [&] { c->OnDisable(); });
                }
            }
        }
    }
}

// On an active object Awake, and OnEnable if enabled, run before this returns, so values the
// caller sets afterwards come too late for them. On an inactive object they wait for
// refreshActive.
Component* GameObject::addComponent(const ComponentType& type) {
    std::unique_ptr<Component> c = type.create();
    c->owner_ = this;
    c->type_ = &type;
    Component* raw = c.get();
    attachComponent(std::move(c));
    if (activeInHierarchy_) {
        Engine& eng = Engine::get();
        raw->awoken_ = true;
        eng.guard(raw, "Awake", [&] { raw->Awake(); });
        // Awake may have switched the component off and on again, in which case setEnabled has
        // already called OnEnable and the flag prevents a second call.
        if (raw->enabled_ && activeInHierarchy_ && !raw->onEnableCalled_) {
            raw->onEnableCalled_ = true;
            eng.registerTicks(raw);
            eng.queueStart(raw);
            eng.guard(raw, "OnEnable", [&] { raw->OnEnable(); });
        }
    }
    return raw;
}

// Compares the exact type name, so asking for a base type does not find a derived component.
Component* GameObject::getComponentByTypeName(std::string_view typeName) const {
    for (const auto& c : components_)
        if (c->type().name == typeName) return c.get();
    return nullptr;
}

// Appends to out without clearing it, the object's own components before those of its children.
// Unless includeInactive is set, an inactive object cuts off its whole subtree.
void GameObject::forEachComponent(std::vector<Component*>& out, bool children, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
        out.push_back(c.get());
    if (children)
        for (GameObject* k : transform_.children_)
            k->forEachComponent(out, true, includeInactive);
}

void GameObject::sendMessage(std::string_view name, const Value& arg, bool requireReceiver) {
    int received = 0;
    if (activeInHierarchy_) {
        // A handler may destroy components that are still to be called; their Refs then give null
        // and are skipped.
        std::vector<Ref<Component>> comps;
        for (auto& c : components_)
            comps.emplace_back(c.get());
        for (auto& r : comps) {
            Component* c = r.get();
            if (!c) continue;
            const Handler* h = c->type().handler(name);
            if (!h) continue;
            // Counted before the argument is tried, so a handler that rejects it still counts as a
            // receiver and only the mismatch is logged.
            ++received;
            bool ok = true;
            Engine::get().guard(c, "SendMessage", [&] { ok = (*h)(c, arg); });
            if (!ok)
                logf("SendMessage ", name, ": argument ", arg.describe(), " does not fit ", c->type().name,
                     ".", name, " on '", path(), "'");
        }
    }
    if (requireReceiver && received == 0)
        logf("SendMessage ", name, " has no receiver! (object '", path(), "')");
}

void GameObject::broadcastMessage(std::string_view name, const Value& arg, bool requireReceiver) {
    std::vector<Ref<GameObject>> targets;
    // Targets are gathered before any handler runs, so changes to the tree during the broadcast do
    // not disturb the walk.
    visit([&](GameObject* g) { targets.emplace_back(g); }, false);
    int before = 0;
    bool anyReceiver = false;
    for (auto& t : targets) {
        GameObject* g = t.get();
        if (!g) continue;
        for (auto& c : g->components_)
            if (c->type().handler(name)) anyReceiver = true;
        // Passes false so that objects without a handler stay quiet; a missing receiver is
        // reported once for the whole broadcast below.
        g->sendMessage(name, arg, false);
    }
    (void)before;
    if (requireReceiver && !anyReceiver)
        logf("BroadcastMessage ", name, " has no receiver! (object '", path(), "')");
}

namespace detail {
void forEachActiveObject(const std::function<void(GameObject*)>& f) {
    Engine::get().forEachRoot([&](GameObject* r) { r->visit([&](GameObject* g) { f(g); }, false); });
}
} // namespace detail

// A slash makes the argument a path from a root: "/Root/Arm" looks for Arm under Root, and "/Root"
// gives the root itself. Without a slash the name may match at any depth.
GameObject* GameObject::find(std::string_view nameOrPath) {
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view p = nameOrPath;
        if (!p.empty() && p.front() == '/') p.remove_prefix(1);
        size_t slash = p.find('/');
        std::string_view rootName = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
        GameObject* found = nullptr;
        Engine::get().forEachRoot([&](GameObject* r) {
            // The visitor cannot end the walk, so once something is found the remaining roots are
            // skipped here. If a root of the right name lacks the rest of the path, the next
            // namesake is tried.
            if (found || !r->activeInHierarchy() || r->name() != rootName) return;
            GameObject* g = rest.empty() ? r : r->transform().find(rest);
            if (g && g->activeInHierarchy()) found = g;
        });
        return found;
    }
    GameObject* found = nullptr;
    detail::forEachActiveObject([&](GameObject* g) {
        if (!found && g->name() == nameOrPath) found = g;
    });
    return found;
}

GameObject* GameObject::findWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    detail::forEachActiveObject([&](GameObject* g) {
        if (!found && g->tag() == tag) found = g;
    });
    return found;
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    detail::forEachActiveObject([&](GameObject* g) {
        if (g->tag() == tag) out.push_back(g);
    });
    return out;
}

// ---------------------------------------------------------------- Component

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name();
}
const std::string& Component::tag() const {
    return owner_->tag();
}
bool Component::compareTag(std::string_view t) const {
    return owner_->compareTag(t);
}
bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

// On an inactive object only the flag changes, and refreshActive acts on it at activation.
// onEnableCalled_ keeps OnEnable and OnDisable in pairs and is set before each call, so a callback
// may call setEnabled itself.
void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (!owner_ || !owner_->activeInHierarchy()) return;
    Engine& eng = Engine::get();
    if (e && !onEnableCalled_) {
        onEnableCalled_ = true;
        eng.registerTicks(this);
        if (!started_) eng.queueStart(this);
        eng.guard(this, "OnEnable", [&] { OnEnable(); });
    } else if (!e && onEnableCalled_) {
        onEnableCalled_ = false;
        eng.unregisterTicks(this);
        eng.guard(this, "OnDisable", [&] { OnDisable(); });
    }
}

// Timers take an absolute time: a delay of 2 at time 10 is due at 12. The final 0 is the period,
// in the place where InvokeRepeating passes its own.
void Component::Invoke(std::string_view n, float delay) {
    Engine::get().addTimer(this, std::string(n), Engine::get().time() + delay, 0);
}
void Component::InvokeRepeating(std::string_view n, float first, float period) {
    Engine::get().addTimer(this, std::string(n), Engine::get().time() + first, period);
}
void Component::CancelInvoke(std::string_view n) {
    Engine::get().cancelTimers(this, n, false);
}
void Component::CancelInvoke() {
    // The final true asks for all timers of this component, so the empty name is not compared.
    Engine::get().cancelTimers(this, {}, true);
}
bool Component::IsInvoking(std::string_view n) const {
    return Engine::get().hasTimer(this, n, false);
}
bool Component::IsInvoking() const {
    return Engine::get().hasTimer(this, {}, true);
}

int Component::StartCoroutine(Routine routine) {
    return Engine::get().startRoutine(this, std::move(routine));
}
void Component::StopCoroutine(int id) {
    Engine::get().stopRoutine(this, id);
}
void Component::StopAllCoroutines() {
    Engine::get().stopRoutines(this);
}

// Returns whether a handler exists, not whether it accepted the argument; a mismatch is only
// logged.
bool Component::callHandler(std::string_view n, const Value& arg) {
    const Handler* h = type().handler(n);
    if (!h) return false;
    bool ok = true;
    // The guard wants a terminated C string, which a string_view does not promise, hence the copy.
    std::string what(n);
    Engine::get().guard(this, what.c_str(), [&] { ok = (*h)(this, arg); });
    if (!ok)
        logf("Call ", type().name, ".", n, ": argument ", arg.describe(), " does not fit (object '",
             owner_->path(), "')");
    return true;
}

// Nothing is destroyed during the call, even with no delay; the request goes to the engine's
// queue. Null is ignored.
void destroy(GameObject* go, float delay) {
    if (go) Engine::get().queueDestroy(go, delay);
}
void destroy(Component* c, float delay) {
    if (c) Engine::get().queueDestroy(c, delay);
}

void dontDestroyOnLoad(GameObject* go) {
    if (go) Engine::get().keepAcrossLoads(go);
}

} // namespace engine
