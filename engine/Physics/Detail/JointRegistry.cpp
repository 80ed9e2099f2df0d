// Joints in the world: registration and removing constraints with their bodies.
#include <algorithm>
#include <cmath>

#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Physics/Collider.h"
#include "engine/Physics/Detail/WorldImpl.h"
#include "engine/Physics/Joint.h"
#include "engine/Physics/Rigidbody.h"

namespace engine::detail {

// Keeps the world's joint list and drops Bullet constraints when a joint or one of its bodies
// changes. Nothing here builds a constraint; the dirty flags mark joints that need one. Teardown
// goes through DestroyJointConstraint, which takes the constraint out of the Bullet world before
// freeing it.
void WorldImpl::AddJoint(Joint& j) {
    if (j.state_) return;
    auto js = std::make_unique<JointState>();
    j.world_ = this;
    js->registryIndex = static_cast<int>(joints_.size());
    j.state_ = std::move(js);
    joints_.push_back(&j);
    jointsDirty_ = true;
}

void WorldImpl::RemoveJoint(Joint& j) {
    JointState* js = j.state_.get();
    if (!js) {
        j.world_ = nullptr;
        return;
    }
    DestroyJointConstraint(j);
    size_t i = static_cast<size_t>(js->registryIndex);
    // Fills the freed slot with the last joint and corrects its index, so removal takes constant
    // time but changes the list order.
    joints_[i] = joints_.back();
    joints_[i]->state_->registryIndex = static_cast<int>(i);
    joints_.pop_back();
    std::erase(brokenJoints_, &j);
    j.state_.reset();
    j.world_ = nullptr;
}

void WorldImpl::JointChanged(Joint& j) {
    if (!j.state_) return;
    DestroyJointConstraint(j);
    j.state_->framesSet = false;
    j.state_->dirty = true;
    jointsDirty_ = true;
}

void WorldImpl::DestroyJointConstraint(Joint& j) {
    JointState& js = *j.state_;
    if (!js.constraint) return;
    world_->removeConstraint(js.constraint.get());
    js.constraint.reset();
    js.bodyA = js.bodyB = nullptr;
}

void WorldImpl::JointsOf(Rigidbody& rb, bool remove) {
    for (Joint* j : joints_) {
        JointState& js = *j->state_;
        if (remove) {
            if (js.constraint && (js.bodyA == &rb || js.bodyB == &rb)) {
                DestroyJointConstraint(*j);
                js.dirty = true;
                jointsDirty_ = true;
            }
        } else if (!js.constraint && !j->broken_) {
            // Queued whichever body it names: bodyA and bodyB are cleared with the constraint, so
            // they can't be matched against rb.
            js.dirty = true;
            jointsDirty_ = true;
        }
    }
}

}  // namespace engine::detail
