// Contact and trigger pairs: gathered from Bullet's manifolds after a step, delivered after it.
#include <algorithm>

#include "engine/Core/Object.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Detail/WorldImpl.h"
#include "engine/Physics/Joint.h"
#include "engine/Physics/Rigidbody.h"

namespace engine::detail {
namespace {

// Solid contacts count while the shapes are this close (Bullet keeps points a little apart).
constexpr float ContactSlop = 0.01f;

// Velocity of the collider's surface at a world point. A character reports the velocity of its
// last move; a collider without a body counts as still. Otherwise spin adds to the body's stored
// velocity: with preAngular (0, 0, 2) and a point 3 m along x from preCom, the cross product adds
// (0, 6, 0).
Vec3 VelocityAt(const Collider& c, const Vec3& point) {
    if (c.IsCharacterCapsule()) return static_cast<const CharacterController&>(c).Velocity();
    const ColliderState* st = c.State();
    if (!st || !st->body || !st->body->State()) return Vec3(0.0f);
    const BodyState& bs = *st->body->State();
    return bs.preVelocity + glm::cross(bs.preAngular, point - bs.preCom);
}

template <typename F>
void ForEachLive(Object& o, F&& call) {
    // Count and component are read afresh on each turn because a handler may add or disable
    // components; one disabled by an earlier handler is skipped.
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        Component* c = o.ComponentAt(i);
        if (c && c->IsActiveAndEnabled()) call(*c);
    }
}

// The collider's own object, then its body's object when that is another one.
template <typename F>
void ForEachReceiver(Collider& self, F&& call) {
    Object& own = self.GetObject();
    Rigidbody* rb = self.AttachedRigidbody();
    Object* bodyObject = rb ? &rb->GetObject() : nullptr;
    ForEachLive(own, call);
    // Without the second test, a collider sitting on its body's own object would get each call
    // twice.
    if (bodyObject && bodyObject != &own) ForEachLive(*bodyObject, call);
}

}  // namespace

// ---- Tracker ----

int ContactTracker::Touch(Collider& a, Collider& b, bool trigger, bool deliverStay, bool& swapped) {
    // Bullet may report a pair in either order, so the lower id goes first and both orders share
    // one key: ids 9 and 4 give {4, 9} with swapped set. The caller needs swapped to turn its data
    // round.
    swapped = a.ColliderId() > b.ColliderId();
    Collider* lo = swapped ? &b : &a;
    Collider* hi = swapped ? &a : &b;
    Key key{lo->ColliderId(), hi->ColliderId()};
    // An existing entry is left as it is. A new one starts with the current stamp, so EndStep
    // keeps it.
    auto [it, inserted] = pairs_.try_emplace(key, Pair{lo, hi, trigger, stamp_, -1});
    Pair& p = it->second;
    if (inserted) {
        if (lo->State()) ++lo->State()->pairCount;
        if (hi->State()) ++hi->State()->pairCount;
        p.eventIndex = static_cast<int>(events_.size());
        events_.push_back(Event{Phase::Enter, trigger, Ref<Collider>(lo), Ref<Collider>(hi), {}});
        return p.eventIndex;
    }
    // Returning the same index merges the points of several manifolds into one event. It is -1
    // when Stay was held back.
    if (p.seen == stamp_) return p.eventIndex;  // another manifold of the same pair
    p.seen = stamp_;
    // The old index refers to an earlier step's event list and must not be reused.
    p.eventIndex = -1;
    // The pair is already marked as seen, so a sleeping pair gets no Stay but no Exit either.
    if (!deliverStay) return -1;
    p.eventIndex = static_cast<int>(events_.size());
    events_.push_back(Event{Phase::Stay, p.trigger, Ref<Collider>(lo), Ref<Collider>(hi), {}});
    return p.eventIndex;
}

// Ends the pairs that got no Touch in this gathering, so it must run after the last Touch. Their
// Exit events carry no contact data.
void ContactTracker::EndStep() {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Pair& p = it->second;
        if (p.seen == stamp_) {
            ++it;
            continue;
        }
        events_.push_back(Event{Phase::Exit, p.trigger, Ref<Collider>(p.a), Ref<Collider>(p.b), {}});
        if (p.a->State()) --p.a->State()->pairCount;
        if (p.b->State()) --p.b->State()->pairCount;
        it = pairs_.erase(it);
    }
}

void ContactTracker::Remove(Collider& c) {
    // Needs the collider's State, so call this before the state is released; otherwise the pairs
    // would keep raw pointers to the collider. The count spares a walk through all pairs when it
    // has none.
    if (!c.State() || c.State()->pairCount <= 0) return;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Pair& p = it->second;
        if (p.a != &c && p.b != &c) {
            ++it;
            continue;
        }
        events_.push_back(Event{Phase::Exit, p.trigger, Ref<Collider>(p.a), Ref<Collider>(p.b), {}});
        if (p.a->State()) --p.a->State()->pairCount;
        if (p.b->State()) --p.b->State()->pairCount;
        it = pairs_.erase(it);
    }
}

// Drops pairs and waiting events without queueing any Exit.
void ContactTracker::Clear() {
    pairs_.clear();
    events_.clear();
}

// ---- Mapping Bullet objects back to colliders ----

Collider* WorldImpl::ColliderOf(const btCollisionObject* obj, int childIndex) const {
    const ObjectTag* tag = TagOf(obj);
    if (!tag) return nullptr;
    if (tag->kind != ObjectTag::Kind::Body) return tag->collider;
    const BodyState* bs = tag->body ? tag->body->State() : nullptr;
    if (!bs || bs->children.empty()) return nullptr;
    if (childIndex >= 0 && childIndex < static_cast<int>(bs->children.size())) return bs->children[static_cast<size_t>(childIndex)];
    // Without a usable index only a body with a single child is unambiguous: index -1 finds the
    // child of a one-collider body, but gives null for a body with three.
    return bs->children.size() == 1 ? bs->children.front() : nullptr;
}

Collider* WorldImpl::ColliderOf(const btCollisionObjectWrapper* wrap, int index) const {
    if (!wrap) return nullptr;
    if (const btCollisionShape* shape = wrap->getCollisionShape()) {
        // For a compound's child the wrapper holds the child shape itself, whose user pointer
        // names the collider directly; the index is only the fallback.
        if (auto* c = static_cast<Collider*>(shape->getUserPointer())) return c;
    }
    return ColliderOf(wrap->getCollisionObject(), index);
}

// ---- Gathering ----

void WorldImpl::GatherContacts() {
    tracker_.BeginStep();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* man = dispatcher_->getManifoldByIndexInternal(m);
        const int points = man->getNumContacts();
        // Bullet keeps a manifold while the bounding boxes overlap, even with no contact points.
        // Skipping it lets EndStep end the pair.
        if (points == 0) continue;
        const btCollisionObject* oa = man->getBody0();
        const btCollisionObject* ob = man->getBody1();
        const ObjectTag* ta = TagOf(oa);
        const ObjectTag* tb = TagOf(ob);
        if (!ta || !tb) continue;
        const bool trigger = ta->trigger || tb->trigger;
        const bool awake = oa->isActive() || ob->isActive();
        Collider* lastA = nullptr;
        Collider* lastB = nullptr;
        int event = -1;
        bool swapped = false;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = man->getContactPoint(p);
            const float dist = pt.getDistance();
            // At a gap of 0.005 a solid pair still counts as touching, while a trigger pair does
            // not.
            if (dist > (trigger ? 0.0f : ContactSlop)) continue;
            Collider* ca = ColliderOf(oa, pt.m_index0);
            Collider* cb = ColliderOf(ob, pt.m_index1);
            if (!ca || !cb || ca == cb) continue;
            // One manifold between compound bodies can hold points of several collider pairs. If
            // they come in the order X, Y, X, the third Touch returns X's event again.
            const bool firstOfPair = ca != lastA || cb != lastB;
            if (firstOfPair) {
                lastA = ca;
                lastB = cb;
                event = tracker_.Touch(*ca, *cb, trigger, awake, swapped);
            }
            if (event < 0 || trigger) continue;
            // Fetched again for each point, since a Touch in between may grow the event list and
            // move its elements.
            ContactTracker::ContactData& d = tracker_.Data(event);
            // Bullet's normal points from body1 to body0; the tracker sees pairs from its `a`.
            Vec3 normal = FromBt(pt.m_normalWorldOnB);
            Vec3 point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
            Vec3 impulseOn0 = normal * pt.getAppliedImpulse();
            // Turns the data to the tracker's first collider. A box (id 7, body0) on a floor (id
            // 3) has normal (0, 1, 0) and impulse (0, 5, 0); the floor comes first, so they become
            // (0, -1, 0) and (0, -5, 0).
            if (swapped) {
                normal = -normal;
                impulseOn0 = -impulseOn0;
            }
            if (d.count == 0) {
                Collider& first = swapped ? *cb : *ca;
                Collider& second = swapped ? *ca : *cb;
                d.relVelocity = VelocityAt(second, point) - VelocityAt(first, point);
            }
            // Points beyond the fourth are dropped, but their impulse still counts: six points of
            // 2 along one normal give four contacts and an impulse of 12.
            if (d.count < Collision::MaxContacts) {
                d.points[static_cast<size_t>(d.count)] = ContactPoint{point, normal, dist};
                ++d.count;
            }
            d.impulseOnA += impulseOn0;
        }
    }
    tracker_.EndStep();
}

// ---- Delivery ----

void WorldImpl::DeliverContacts() {
    // Handlers may remove colliders, which queues new Exit events in the tracker. Walking a local
    // list keeps this loop unaffected.
    std::vector<ContactTracker::Event> events = tracker_.TakeEvents();
    for (ContactTracker::Event& e : events) {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        // When one collider is gone, the other gets no call for this event.
        if (!a || !b) continue;
        if (e.trigger) {
            auto send = [&](Collider& self, Collider& other) {
                ForEachReceiver(self, [&](Component& c) {
                    switch (e.phase) {
                        case ContactTracker::Phase::Enter: c.OnTriggerEnter(other); break;
                        case ContactTracker::Phase::Stay: c.OnTriggerStay(other); break;
                        case ContactTracker::Phase::Exit: c.OnTriggerExit(other); break;
                    }
                });
            };
            send(*a, *b);
            send(*b, *a);
            continue;
        }
        // The stored data is seen from a, so b's copy is negated: for a box falling at 5 onto a
        // floor that is a, the floor gets relative velocity (0, -5, 0) and the box (0, 5, 0).
        auto make = [&](Collider& self, Collider& other, bool flip) {
            Collision col;
            col.collider = Ref<Collider>(&other);
            col.rigidbody = Ref<Rigidbody>(other.AttachedRigidbody());
            col.thisCollider = Ref<Collider>(&self);
            col.contactCount = e.data.count;
            for (int i = 0; i < e.data.count; ++i) {
                ContactPoint cp = e.data.points[static_cast<size_t>(i)];
                if (flip) cp.normal = -cp.normal;
                col.contacts[static_cast<size_t>(i)] = cp;
            }
            col.impulse = flip ? -e.data.impulseOnA : e.data.impulseOnA;
            col.relativeVelocity = flip ? -e.data.relVelocity : e.data.relVelocity;
            return col;
        };
        auto send = [&](Collider& self, const Collision& col) {
            ForEachReceiver(self, [&](Component& c) {
                switch (e.phase) {
                    case ContactTracker::Phase::Enter: c.OnCollisionEnter(col); break;
                    case ContactTracker::Phase::Stay: c.OnCollisionStay(col); break;
                    case ContactTracker::Phase::Exit: c.OnCollisionExit(col); break;
                }
            });
        };
        Collision forA = make(*a, *b, false);
        send(*a, forA);
        Collision forB = make(*b, *a, true);
        send(*b, forB);
    }
    if (!brokenJoints_.empty()) {
        // A Broken handler may destroy other joints in the list, so raw pointers become Refs
        // first. Clearing the member before the calls leaves joints added meanwhile for the next
        // delivery.
        std::vector<Ref<Joint>> broken;
        for (Joint* j : brokenJoints_) broken.emplace_back(j);
        brokenJoints_.clear();
        for (auto& ref : broken) {
            if (Joint* j = ref.Get()) j->Broken().Raise(*j);
        }
    }
}

}  // namespace engine::detail
