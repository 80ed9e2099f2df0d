/*
 * Steps a live scene frame by frame and checks which lifecycle calls components get, in what order
 * and in which frame. Recorder components append "tag.call" entries to one log, reached through a
 * file-wide pointer that the fixture sets for the length of a test; the tests then compare
 * positions and counts in it. Ref handles show when destroyed objects really go away. Further
 * tests cover scene loading, templates, hierarchy look-ups and fixed time steps.
 */
#include <string>
#include <vector>

#include "support/SceneFixture.h"
#include "engine/Core/Component.h"
#include "engine/Core/Event.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Template.h"

using namespace engine;

namespace {

// Not owned. It points at the running fixture's log and is null between tests, when Recorder calls
// are dropped.
std::vector<std::string>* journal = nullptr;

// Writes every lifecycle call it gets into the journal as "<tag>.<call>".
class Recorder : public Component {
public:
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        // Noted before the hook runs, so whatever the hook causes appears after this Update in the
        // log.
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // Optional hook that lets a test act in the middle of a frame; it runs on each Update, so
    // one-time actions need their own guard.
    std::function<void(Recorder&)> onUpdate;

private:
    void Note(const char* call) {
        if (journal) journal->push_back(tag_ + "." + call);
    }
    std::string tag_;
};

class LifecycleTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        journal = &log;
    }
    void TearDown() override {
        // The base teardown comes first so that lifecycle calls it triggers still find a valid
        // log. The pointer is cleared before the fixture and its log are destroyed.
        SceneFixture::TearDown();
        journal = nullptr;
    }
    // Position of the first match, or -1 if there is none. As -1 compares as earlier than any real
    // entry, an order check proves little unless the left-hand entry is known to exist.
    int IndexOf(const std::string& entry) const {
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i] == entry) return static_cast<int>(i);
        }
        return -1;
    }
    int CountOf(const std::string& entry) const {
        int n = 0;
        for (auto& e : log) n += e == entry;
        return n;
    }
    std::vector<std::string> log;
};

TEST_F(LifecycleTest, SceneCreationCallsAllRunBeforeAnyFirstFrame) {
    SceneManager::Register("Two", [](Scene& s) {
        s.CreateObject("A")->AddComponent<Recorder>("a");
        s.CreateObject("B")->AddComponent<Recorder>("b");
    });
    ASSERT_TRUE(SceneManager::LoadSceneNow("Two"));
    Step();
    // The latest OnEnable against the earliest Start covers both objects in one comparison. The
    // two ASSERTs rule out -1, which would stand for a missing entry.
    int lastCreation = std::max(IndexOf("a.OnEnable"), IndexOf("b.OnEnable"));
    int firstStart = std::min(IndexOf("a.Start"), IndexOf("b.Start"));
    ASSERT_GE(lastCreation, 0);
    ASSERT_GE(firstStart, 0);
    EXPECT_LT(lastCreation, firstStart);
    // Frame order inside one frame: Start, fixed steps, Update, LateUpdate.
    EXPECT_LT(IndexOf("a.Start"), IndexOf("a.Update"));
    EXPECT_LT(IndexOf("a.Update"), IndexOf("a.LateUpdate"));
    EXPECT_EQ(IndexOf("a.Awake"), 0);
}

struct ActivationCase {
    const char* name;
    bool objectActive;
    bool componentEnabled;
    std::vector<std::string> expected;  // calls after one frame
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one the fixture already has.
class ActivationTest : public LifecycleTest, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(ActivationTest, CallsFollowActiveAndEnabled) {
    const auto& c = GetParam();
    Object* o = Create("O");
    o->SetActive(c.objectActive);
    auto* r = o->AddComponent<Recorder>("r");
    r->SetEnabled(c.componentEnabled);
    // Drops the calls made during set-up, so the expected lists hold just what one frame produces.
    log.clear();
    Step(1, 0.01f);  // shorter than a fixed step: no FixedUpdate
    EXPECT_EQ(log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActivationTest,
    ::testing::Values(ActivationCase{"live", true, true, {"r.Start", "r.Update", "r.LateUpdate"}},
                      ActivationCase{"disabled", true, false, {}},
                      ActivationCase{"inactive", false, true, {}},
                      ActivationCase{"both", false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, InactiveObjectAwakesOnFirstActivation) {
    Object* o = Create("O");
    o->SetActive(false);
    o->AddComponent<Recorder>("r");
    // Adding a component to an inactive object calls nothing yet; Awake waits for the first
    // activation. Later activations repeat OnEnable but not Awake.
    EXPECT_TRUE(log.empty());
    o->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(CountOf("r.Awake"), 1);
    EXPECT_EQ(CountOf("r.OnEnable"), 2);
    EXPECT_EQ(CountOf("r.OnDisable"), 1);
}

TEST_F(LifecycleTest, ParentDeactivationDisablesChildren) {
    Object* parent = Create("P");
    Object* child = Create("C", &parent->GetTransform());
    auto* r = child->AddComponent<Recorder>("c");
    Step();
    // Takes effect at once: the child's OnDisable is logged before the next Step. The child's own
    // flags are untouched, so reactivating the parent is enough to bring it back.
    parent->SetActive(false);
    EXPECT_FALSE(r->IsActiveAndEnabled());
    EXPECT_EQ(CountOf("c.OnDisable"), 1);
    log.clear();
    Step();
    EXPECT_TRUE(log.empty());
    parent->SetActive(true);
    EXPECT_TRUE(r->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, ComponentEnabledMidFrameUpdatesFromTheNextFrame) {
    auto* late = Create("Late")->AddComponent<Recorder>("late");
    late->SetEnabled(false);
    auto* trigger = Create("Trigger")->AddComponent<Recorder>("t");
    // OnEnable follows immediately, inside the running frame, but the first Update waits for the
    // next one.
    trigger->onUpdate = [late](Recorder&) { late->SetEnabled(true); };
    log.clear();
    Step();
    EXPECT_EQ(CountOf("late.OnEnable"), 1);
    EXPECT_EQ(CountOf("late.Update"), 0);
    Step();
    EXPECT_EQ(CountOf("late.Start"), 1);
    EXPECT_EQ(CountOf("late.Update"), 1);
}

TEST_F(LifecycleTest, ObjectCreatedInUpdateStartsNextFrame) {
    auto* spawner = Create("Spawner")->AddComponent<Recorder>("s");
    bool spawned = false;
    spawner->onUpdate = [&](Recorder&) {
        // The hook runs again in the second Step. Without this flag it would create another object
        // with the same tag and mix two recorders in the counts.
        if (spawned) return;
        spawned = true;
        Create("New")->AddComponent<Recorder>("n");
    };
    Step();
    EXPECT_EQ(CountOf("n.Awake"), 1);
    EXPECT_EQ(CountOf("n.Update"), 0);
    EXPECT_EQ(CountOf("n.LateUpdate"), 0);
    Step();
    EXPECT_EQ(CountOf("n.Update"), 1);
}

TEST_F(LifecycleTest, DestroyIsDeferredAndRefsReadEmptyAfterwards) {
    Object* o = Create("Victim");
    auto* r = o->AddComponent<Recorder>("v");
    Object* child = Create("Child", &o->GetTransform());
    // Refs are taken to the object, its component and its child, because destroying the object
    // must empty all three, though not before the frame is over.
    Ref<Object> objRef(o);
    Ref<Recorder> compRef(r);
    Ref<Object> childRef(child);
    Step();
    auto* killer = Create("Killer")->AddComponent<Recorder>("k");
    killer->onUpdate = [&](Recorder&) {
        // Asks the Ref first, since this hook would run again in any later frame, when the target
        // is gone.
        if (Object* v = objRef.Get()) Destroy(v);
        // Still there for the rest of the frame.
        EXPECT_TRUE(objRef);
        EXPECT_TRUE(compRef);
    };
    Step();
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(childRef);
    EXPECT_LT(IndexOf("v.OnDisable"), IndexOf("v.OnDestroy"));
    EXPECT_EQ(GetScene().FindObject("Victim"), nullptr);
    EXPECT_EQ(GetScene().FindObject("Child"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    Object* o = Create("Later");
    Ref<Object> ref(o);
    // The delay is measured in game time: the object survives at 0.4 s and is gone by 0.6 s.
    Destroy(o, 0.5f);
    StepSeconds(0.4f);
    EXPECT_TRUE(ref);
    StepSeconds(0.2f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyInsideEventDeliveryIsSafe) {
    Event<int> hit;
    std::vector<Ref<Object>> targets;
    for (int i = 0; i < 3; ++i) {
        Object* o = Create("T");
        o->AddComponent<Recorder>("t");
        targets.emplace_back(o);
    }
    int calls = 0;
    for (auto& t : targets) {
        // Captures its own copy of the Ref, not a raw pointer, and destroys that one target.
        // Destruction is deferred, so delivery reaches all three listeners and the targets
        // disappear during the Step that follows.
        hit.Subscribe([&calls, t](int) {
            ++calls;
            // Every listener destroys every target, including the owners of the later listeners.
            if (Object* o = t.Get()) Destroy(o);
        });
    }
    hit.Raise(1);
    EXPECT_EQ(calls, 3);
    Step();
    for (auto& t : targets) EXPECT_FALSE(t);
}

TEST_F(LifecycleTest, DestroyedComponentLeavesItsObject) {
    Object* o = Create("O");
    auto* r = o->AddComponent<Recorder>("r");
    Ref<Recorder> ref(r);
    Step();
    Destroy(r);
    // The component can still be found until the frame has run, just like a destroyed object.
    // Afterwards it is gone while its object remains.
    EXPECT_EQ(o->GetComponent<Recorder>(), r);
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(CountOf("r.OnDestroy"), 1);
}

TEST_F(LifecycleTest, SceneLoadReplacesObjectsButKeepsPersistentOnes) {
    SceneManager::Register("Next", [](Scene& s) { s.CreateObject("Fresh"); });
    Object* old = Create("Old");
    Object* keep = Create("Keep");
    keep->AddComponent<Recorder>("keep");
    keep->DontDestroyOnLoad();
    Ref<Object> oldRef(old), keepRef(keep);
    int loaded = 0;
    SceneManager::SceneLoaded().Subscribe([&](Scene& s) { loaded += s.Name() == "Next"; });
    // The replacement is complete once the next Step has run: the old object is gone, the
    // persistent one is alive and SceneLoaded has been raised once.
    ASSERT_TRUE(SceneManager::LoadScene("Next"));
    Step();
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(oldRef);
    ASSERT_TRUE(keepRef);
    EXPECT_NE(GetScene().FindObject("Fresh"), nullptr);
    // Taken as a baseline, so the check does not depend on whether the persistent object was
    // updated in the loading frame. The next frame must add exactly one.
    int updates = CountOf("keep.Update");
    Step();
    EXPECT_EQ(CountOf("keep.Update"), updates + 1);
    // An unregistered name is refused by the return value.
    EXPECT_FALSE(SceneManager::LoadScene("NoSuchScene"));
}

// Moves its object to the persistent scene from Awake, as scene-wide managers do.
class SelfPersisting : public Recorder {
public:
    SelfPersisting() : Recorder("p") {}
    void Awake() override {
        // The base call keeps the journal entry that an override would otherwise lose.
        Recorder::Awake();
        // Changes the object's scene while its Awake is still running. The test below checks that
        // the move neither loses nor doubles the component's first Start and Update.
        GetObject().DontDestroyOnLoad();
    }
};

TEST_F(LifecycleTest, ComponentThatPersistsItselfInAwakeStillStartsAndUpdates) {
    Create("Manager")->AddComponent<SelfPersisting>();
    Step();
    EXPECT_EQ(CountOf("p.Start"), 1);
    EXPECT_EQ(CountOf("p.Update"), 1);
}

TEST_F(LifecycleTest, AsyncLoadReportsProgressAcrossFrames) {
    // The builder is a coroutine: each co_yield reports progress (0.25, 0.5, 0.75, 1) and suspends
    // the build. The lambda captures nothing; captures would live in the closure, which would then
    // have to outlive the coroutine.
    SceneManager::RegisterStaged("Big", [](Scene& s) -> SceneBuildTask {
        for (int i = 0; i < 4; ++i) {
            s.CreateObject("Chunk" + std::to_string(i));
            co_yield (i + 1) / 4.0f;
        }
    });
    auto op = SceneManager::LoadSceneAsync("Big");
    ASSERT_TRUE(op);
    std::vector<float> seen;
    // The limit of 10 frames ends the loop even if the load never finishes; the IsDone check below
    // then fails.
    for (int i = 0; i < 10 && !op->IsDone(); ++i) {
        Step();
        seen.push_back(op->Progress());
    }
    EXPECT_TRUE(op->IsDone());
    // Four yields need at least four frames, and progress must not go backwards.
    EXPECT_GE(seen.size(), 4u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(GetScene().Name(), "Big");
    EXPECT_NE(GetScene().FindObject("Chunk3"), nullptr);
}

TEST_F(LifecycleTest, TemplatesKeepTheirIdentityAndPlaceInstances) {
    const Template& t = TemplateRegistry::Register("Crate", [](Scene& s) {
        Object* o = s.CreateObject("Crate");
        s.CreateObject("Lid", &o->GetTransform());
        return o;
    });
    Object* parent = Create("Parent");
    parent->GetTransform().SetPosition({10, 0, 0});
    // The position is given in world space even though a parent is passed. The parent sits at x =
    // 10, so a local position would read back as 11 instead of 1.
    Object* a = Instantiate(t, {1, 2, 3}, Euler(0, 90, 0), &parent->GetTransform());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->SourceTemplate(), &t);
    EXPECT_EQ(a->GetTransform().Parent(), &parent->GetTransform());
    Vec3 p = a->GetTransform().Position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.z, 3, 1e-5);
    EXPECT_NE(a->FindChild("Lid"), nullptr);
    // Registering the same name again keeps the template's id and address, so references handed
    // out earlier stay usable.
    const Template& again = TemplateRegistry::Register("Crate", [](Scene& s) { return s.CreateObject("Crate2"); });
    EXPECT_EQ(again.Id(), t.Id());
    EXPECT_EQ(TemplateRegistry::Find("Crate"), &t);
}

TEST_F(LifecycleTest, LookUpsAcrossTheHierarchy) {
    Object* root = Create("Root");
    Object* mid = Create("Mid", &root->GetTransform());
    Object* leaf = Create("Leaf", &mid->GetTransform());
    auto* rootRec = root->AddComponent<Recorder>("root");
    auto* leafRec = leaf->AddComponent<Recorder>("leaf");
    // The upward and downward searches both begin with the object itself: leaf finds its own
    // recorder, while mid has none and looks further.
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), leafRec);
    EXPECT_EQ(mid->GetComponentInParent<Recorder>(), rootRec);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rootRec);
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), leafRec);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 2u);
    // Deactivates leaf through its parent. Searches now skip it unless their last argument, true,
    // asks for inactive objects too.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
    EXPECT_EQ(GetScene().FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(GetScene().FindObjectsOfType<Recorder>(true).size(), 2u);
    // This path is relative to the object searched; FindPath on the scene begins with the root's
    // own name.
    EXPECT_EQ(root->FindChild("Mid/Leaf"), leaf);
    EXPECT_EQ(GetScene().FindPath("Root/Mid/Leaf"), leaf);
    EXPECT_EQ(GetScene().FindObject("Leaf"), nullptr);  // inactive branch
    EXPECT_EQ(GetScene().FindObject("Leaf", true), leaf);
}

TEST_F(LifecycleTest, FixedStepsFollowGameTimeWithACap) {
    auto* r = Create("R")->AddComponent<Recorder>("r");
    (void)r;
    // Uses up the whole 0.02 s, so nothing is carried into the counts below.
    Step(1, 0.02f);  // Start and exactly one fixed step
    log.clear();
    Step(1, 0.05f);  // 0.05 s: two fixed steps of 0.02 s, 0.01 s carried over
    EXPECT_EQ(CountOf("r.FixedUpdate"), 2);
    log.clear();
    // The 0.01 s left over plus 0.011 s makes 0.021 s, one fixed step. The extra 0.001 s keeps
    // rounding from deciding the result.
    Step(1, 0.011f);
    EXPECT_EQ(CountOf("r.FixedUpdate"), 1);
    log.clear();
    Step(1, 5.0f);  // a hitch: the frame is cut to the maximum delta and steps are capped
    EXPECT_LE(CountOf("r.FixedUpdate"), Time::MaxFixedStepsPerFrame());
    log.clear();
    // With game time stopped no fixed steps accumulate, yet Update still runs in each of the three
    // frames.
    Time::SetTimeScale(0);
    Step(3);
    EXPECT_EQ(CountOf("r.FixedUpdate"), 0);
    EXPECT_EQ(CountOf("r.Update"), 3);
    // The time scale is global, so it is put back for the tests that follow.
    Time::SetTimeScale(1);
}

}  // namespace
