/*
 * Drives a modal dialog through button presses, pointer taps, hide calls and language changes, and
 * checks what it shows and which callbacks run. Apart from the name search, each test gets a new
 * dialog from Build(), hands it a request made by Confirm or Info, and reads the dialog's public
 * fields back. A request stays active until a button, the backdrop or Hide() ends it, and a Show
 * made in the meantime is queued. Tests that show two requests in turn must therefore finish the
 * first one before checking the second.
 */
#include <string>
#include <vector>

#include "support/SceneFixture.h"

#include "engine/UI/Button.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/EventSystem.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "engine/UI/UiScreen.h"
#include "game/Localization/LocalizationService.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/Common/PointerBlocker.h"

using game::ModalDialog;
using game::ModalDialogRequest;

namespace {

// A dialog as the content builds it: a full-screen backdrop (the dialog object, with its
// button) holding a window with the named title, message and buttons.
class ModalDialogTest : public testing_support::SceneFixture {
protected:
    // The screen and the event system are reached through static calls and outlive a single test,
    // so both are reset before a scene is built. The tap test also depends on the default screen,
    // since its coordinates take (960, 540) as the centre.
    void SetUp() override {
        SceneFixture::SetUp();
        engine::UiScreen::Reset();
        engine::EventSystem::Current().Reset();
    }
    // Goes in the reverse order of SetUp: the event system is cleared first, then the base fixture
    // takes its turn.
    void TearDown() override {
        engine::EventSystem::Current().Reset();
        SceneFixture::TearDown();
    }

    // Sets the size only. Anchors and position stay as CreateUiObject leaves them, so the button
    // positions checked later have to come from the dialog.
    engine::RectTransform& Ui(const char* name, engine::Transform& parent, engine::Vec2 size) {
        engine::RectTransform& rt = engine::CreateUiObject(name, &parent);
        rt.SetSizeDelta(size);
        return rt;
    }
    // The label sits on a child object with its own name, which lets a test tell which text
    // component the dialog picked up for a button.
    engine::Button* ButtonAt(const char* name, const char* label, engine::Transform& parent) {
        engine::RectTransform& rt = Ui(name, parent, {100, 50});
        rt.GetObject().AddComponent<engine::UiImage>();
        auto* b = rt.GetObject().AddComponent<engine::Button>();
        Ui(label, rt.GetTransform(), {100, 50}).GetObject().AddComponent<engine::Text>();
        return b;
    }

    // The ModalDialog component is added last, when the parts it looks up by name already exist
    // under the backdrop. No field is assigned here, so whatever the tests find in them was
    // resolved by the component itself.
    ModalDialog* Build() {
        engine::Object* canvas = Create("Canvas");
        engine::EnsureRectTransform(*canvas);
        canvas->AddComponent<engine::Canvas>();
        engine::RectTransform& backdrop = engine::CreateUiObject("Dialog", &canvas->GetTransform());
        backdrop.StretchToParent();
        backdrop.GetObject().AddComponent<engine::UiImage>();
        backdrop.GetObject().AddComponent<engine::Button>();
        engine::RectTransform& window = Ui("Window", backdrop.GetTransform(), {900, 400});
        window.GetObject().AddComponent<engine::UiImage>();
        window.GetObject().AddComponent<game::PointerBlocker>();
        Ui("TitleText", window.GetTransform(), {800, 60}).GetObject().AddComponent<engine::Text>();
        Ui("MessageText", window.GetTransform(), {800, 200}).GetObject().AddComponent<engine::Text>();
        ButtonAt("ConfirmButton", "ConfirmLabel", window.GetTransform());
        ButtonAt("CancelButton", "CancelLabel", window.GetTransform());
        return backdrop.GetObject().AddComponent<ModalDialog>();
    }

    static engine::Vec2 Position(engine::Button* b) { return b->GetComponent<engine::RectTransform>()->AnchoredPosition(); }
    static engine::Vec2 Size(engine::Button* b) { return b->GetComponent<engine::RectTransform>()->SizeDelta(); }
};

TEST_F(ModalDialogTest, FindsItsPartsByNameAndStartsHidden) {
    ModalDialog* d = Build();
    EXPECT_FALSE(d->IsVisible());
    EXPECT_EQ(d->root.Get(), &d->GetObject());
    ASSERT_TRUE(d->backdropButton && d->titleText && d->messageText && d->confirmButton && d->cancelButton);
    // A fatal check, because the next line dereferences the label and would crash on an empty
    // reference.
    ASSERT_TRUE(d->confirmButtonText && d->cancelButtonText);
    EXPECT_EQ(d->confirmButtonText->GetObject().Name(), "ConfirmLabel");
}

// Both candidates have the same name: one is nested in the first child, the other is the second
// child. A walk from the first child onwards would return the nested one, so the result pins the
// reverse order.
TEST_F(ModalDialogTest, TheSearchVisitsLaterChildrenFirst) {
    engine::Object* top = Create("Top");
    engine::Object* a = Create("A", &top->GetTransform());
    engine::Object* early = Create("TitleText", &a->GetTransform());
    engine::Object* late = Create("TitleText", &top->GetTransform());
    EXPECT_EQ(ModalDialog::FindByName(*top, "TitleText"), late);
    EXPECT_EQ(ModalDialog::FindByName(*a, "TitleText"), early);
    // The object the search starts from counts as a match too.
    EXPECT_EQ(ModalDialog::FindByName(*top, "Top"), top);
    EXPECT_EQ(ModalDialog::FindByName(*top, "Missing"), nullptr);
}

TEST_F(ModalDialogTest, TwoButtonAndOneButtonLayouts) {
    ModalDialog* d = Build();
    d->Show(ModalDialogRequest::Confirm("Reset progress?", "Everything will be lost.", "RESET", "CANCEL"));
    EXPECT_TRUE(d->IsVisible());
    EXPECT_EQ(d->titleText->text, "Reset progress?");
    EXPECT_EQ(d->messageText->text, "Everything will be lost.");
    EXPECT_EQ(d->confirmButtonText->text, "RESET");
    EXPECT_EQ(d->cancelButtonText->text, "CANCEL");
    EXPECT_TRUE(d->cancelButton->GetObject().ActiveSelf());
    EXPECT_EQ(Position(d->confirmButton.Get()), ModalDialog::ConfirmDualButtonPosition);
    EXPECT_EQ(Size(d->confirmButton.Get()), ModalDialog::DualButtonSize);
    EXPECT_EQ(Position(d->cancelButton.Get()), ModalDialog::CancelDualButtonPosition);
    EXPECT_EQ(Size(d->cancelButton.Get()), ModalDialog::DualButtonSize);
    // Ends the first request. Without this press the next Show would only be queued, and the
    // checks below would still see the two-button layout.
    d->confirmButton->Press();

    d->Show(ModalDialogRequest::Info("No save", "There is no saved game yet.", "OK"));
    EXPECT_FALSE(d->cancelButton->GetObject().ActiveSelf());
    // Literal numbers stand here instead of named constants, so a change to the one-button layout
    // shows up as a failure.
    EXPECT_EQ(Position(d->confirmButton.Get()), engine::Vec2(0.0f, 72.0f));
    EXPECT_EQ(Size(d->confirmButton.Get()), engine::Vec2(320.0f, 80.0f));
    // The label must be emptied even though its button is hidden, or the first request's "CANCEL"
    // would linger in it.
    EXPECT_EQ(d->cancelButtonText->text, "");
}

TEST_F(ModalDialogTest, QueuedRequestsWaitTheirTurnButOnesMadeByACallbackGoFirst) {
    ModalDialog* d = Build();
    std::vector<std::string> log;
    auto page2 = ModalDialogRequest::Info("Guide 2", "", "OK", [&] { log.push_back("page2"); });
    // The callbacks hold references to locals of this test, so every press that can run them has
    // to happen before the test returns.
    d->Show(ModalDialogRequest::Info("Guide 1", "", "NEXT", [&] {
        log.push_back("page1");
        d->Show(page2);  // the next page of the guide
    }));
    d->Show(ModalDialogRequest::Confirm("Other", "", "YES", "NO", [&] { log.push_back("other yes"); },
                                        [&] { log.push_back("other no"); }));
    EXPECT_EQ(d->titleText->text, "Guide 1");
    EXPECT_EQ(d->QueuedCount(), 1u);

    d->confirmButton->Press();
    EXPECT_EQ(d->titleText->text, "Guide 2");
    // Still one: "Other" was waiting before the press and goes on waiting, because the page shown
    // by the callback took the free place ahead of it.
    EXPECT_EQ(d->QueuedCount(), 1u);
    d->confirmButton->Press();
    EXPECT_EQ(d->titleText->text, "Other");
    // Cancelling runs the second callback, hence "other no" in the log. Nothing is queued any
    // more, so the dialog closes.
    d->cancelButton->Press();
    EXPECT_FALSE(d->IsVisible());
    EXPECT_FALSE(d->HasActiveRequest());
    EXPECT_EQ(log, (std::vector<std::string>{"page1", "page2", "other no"}));
}

TEST_F(ModalDialogTest, CallbacksRunAfterTheDialogClosed) {
    ModalDialog* d = Build();
    // Starts as true, so the test also fails if the callback never runs.
    bool visibleInCallback = true;
    d->Show(ModalDialogRequest::Confirm("T", "M", "OK", "NO", [&] { visibleInCallback = d->IsVisible(); }));
    d->confirmButton->Press();
    EXPECT_FALSE(visibleInCallback);
}

TEST_F(ModalDialogTest, HideCancelsTheActiveRequestOrJustHides) {
    ModalDialog* d = Build();
    int cancels = 0;
    d->Show(ModalDialogRequest::Confirm("T", "M", "OK", "NO", {}, [&] { ++cancels; }));
    d->Hide();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(d->IsVisible());
    // No request is active now, so this call has nothing to cancel and the count stays at 1.
    d->Hide();
    EXPECT_EQ(cancels, 1);
}

TEST_F(ModalDialogTest, TheBackdropCancelsOnlyWhenTheRequestAllowsIt) {
    ModalDialog* d = Build();
    int confirms = 0, cancels = 0;
    d->Show(ModalDialogRequest::Info("T", "M", "OK", [&] { ++confirms; }, false));
    EXPECT_FALSE(d->backdropButton->interactable);
    // Pressing a button that is not interactable must do nothing, so the request stays open.
    d->backdropButton->Press();
    EXPECT_TRUE(d->IsVisible());
    // Confirming still works with the backdrop off, and it frees the dialog for the second
    // request.
    d->confirmButton->Press();
    EXPECT_EQ(confirms, 1);

    d->Show(ModalDialogRequest::Confirm("T", "M", "OK", "NO", {}, [&] { ++cancels; }, true));
    EXPECT_TRUE(d->backdropButton->interactable);
    d->backdropButton->Press();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(d->IsVisible());
}

TEST_F(ModalDialogTest, ATapOnTheWindowIsNotATapOnTheBackdrop) {
    ModalDialog* d = Build();
    int cancels = 0;
    // The backdrop argument is left out, and the outside tap below still cancels, so Confirm
    // allows backdrop taps by default.
    d->Show(ModalDialogRequest::Confirm("T", "M", "OK", "NO", {}, [&] { ++cancels; }));
    Step();
    // With the 900 by 400 window centred on (960, 540), it covers x 510 to 1410 and y 340 to 740.
    // The point (960, 690) is inside it, while (60, 60) below hits only the backdrop. The window
    // is a child of the backdrop button, so a tap on it must not be passed up to its parent.
    const engine::Vec2 centre{960.0f, 540.0f + 150.0f};  // on the window, off the buttons
    engine::EventSystem::Current().PointerDown(0, centre);
    engine::EventSystem::Current().PointerUp(0, centre);
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(d->IsVisible());
    const engine::Vec2 outside{60.0f, 60.0f};
    engine::EventSystem::Current().PointerDown(0, outside);
    engine::EventSystem::Current().PointerUp(0, outside);
    EXPECT_EQ(cancels, 1);
}

TEST_F(ModalDialogTest, ALanguageChangeTranslatesTheOpenDialogAgain) {
    ModalDialog* d = Build();
    d->Show(ModalDialogRequest::Confirm("Title", "Message", "OK", "Cancel"));
    // Overwriting the texts makes the rewrite visible: they can return only if the dialog fills
    // them again from the request it kept.
    d->titleText->text = d->messageText->text = d->confirmButtonText->text = d->cancelButtonText->text = "stale";
    game::LocalizationService::LanguageChanged.Raise(game::GameLanguage::Russian);
    EXPECT_EQ(d->titleText->text, "Title");
    EXPECT_EQ(d->messageText->text, "Message");
    EXPECT_EQ(d->confirmButtonText->text, "OK");
    EXPECT_EQ(d->cancelButtonText->text, "Cancel");
    // Once the request is gone, a language change must leave the texts alone, which the "closed"
    // marker shows.
    d->Hide();
    d->titleText->text = "closed";
    game::LocalizationService::LanguageChanged.Raise(game::GameLanguage::English);
    EXPECT_EQ(d->titleText->text, "closed");
}

}  // namespace
