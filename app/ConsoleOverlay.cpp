/*
 * Runs the drop-down developer console: it edits a command line, runs it and shows the answers
 * with the log's warnings and errors. BeginFrame() takes the captured keys first and draws last,
 * so a key shows its effect in the same frame. Answers and log lines go through Append() into a
 * bounded list with a version number; Ui::Wrap() breaks that list into screen rows, and Draw()
 * copies the visible ones into a fixed set of labels. The caret is a byte offset into the UTF-8
 * line and has to stay at the start of a character, and the scroll position counts wrapped rows up
 * from the newest.
 */
#include "app/ConsoleOverlay.h"

#include <algorithm>

#include "engine/Core/Console.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/StateDump.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"
#include "engine/Core/Utf8.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasScaler.h"
#include "engine/UI/Font.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/TextLayout.h"
#include "engine/UI/UiImage.h"
#include "engine/UI/UiScreen.h"
#include "game/Systems/PlayerIntentSampler.h"

namespace app {
namespace {

using engine::Key;
using engine::Vec2;

constexpr int SortingOrder = 32000;  // above the HUD, dialogs and notifications
constexpr float Margin = 16.0f;      // UI units (the canvas follows the screen height: 1080)
constexpr float RowHeight = 25.0f;
constexpr float OutputFontSize = 19.0f;
constexpr float InputFontSize = 21.0f;
constexpr float InputHeight = 36.0f;
// The rows and the input line plus their gaps. A change of row count or row height moves the
// panel's lower edge with it.
constexpr float PanelHeight = Margin * 2 + RowHeight * ConsoleOverlay::VisibleRows + InputHeight + 8.0f;
constexpr double RepeatDelay = 0.45;
constexpr double RepeatInterval = 0.04;
constexpr int WheelRows = 3;

const engine::Color PanelColor{0.03f, 0.04f, 0.06f, 0.96f};
const engine::Color InputBackColor{0.10f, 0.12f, 0.16f, 0.95f};
const engine::Color EchoColor{0.55f, 0.75f, 1.0f, 1.0f};
const engine::Color OutputColor{0.92f, 0.93f, 0.95f, 1.0f};
const engine::Color ErrorColor{1.0f, 0.42f, 0.38f, 1.0f};
const engine::Color CaretColor{1.0f, 0.85f, 0.3f, 1.0f};

// What may be shown or typed: valid UTF-8 without control characters (tabs become spaces),
// cut at a whole character within the byte limit.
std::string Printable(std::string_view text, size_t limit) {
    std::string out;
    if (!engine::IsValidUtf8(text)) {
        // In invalid text each byte outside ASCII becomes one '?', even those of characters that
        // were whole. The result is pure ASCII, so the call below recurses only once.
        for (char c : text) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
        return Printable(out, limit);
    }
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // Line feeds are dropped here as well, so text of several lines has to be split before it
        // comes in, as Run() does.
        if (c == '\t') c = ' ';
        else if (u < 0x20 || u == 0x7F) continue;
        out += c;
    }
    if (out.size() > limit) {
        // out[cut] is the first byte to go. If it continues a character, the cut moves back to
        // that character's start: "abcé" is 5 bytes, and a limit of 4 moves the cut from 4 to 3
        // and leaves "abc".
        size_t cut = limit;
        while (cut > 0 && engine::IsUtf8Continuation(out[cut])) --cut;
        out.resize(cut);
    }
    return out;
}

}  // namespace

// The console's picture: a persistent canvas (it outlives scene loads) that is built when the
// console first opens and rebuilt if something removed it.
struct ConsoleOverlay::Ui {
    engine::Ref<engine::Object> root;
    engine::Ref<engine::Canvas> canvas;
    std::vector<engine::Ref<engine::Text>> rows;
    engine::Ref<engine::Text> input;
    engine::Ref<engine::UiImage> caret;
    engine::Ref<engine::Text> scrollNote;

    // Output wrapped to the panel's width, rebuilt when the output or the screen changes.
    struct Row {
        std::string text;
        LineKind kind;
    };
    std::vector<Row> wrapped;
    // The version, width and pixel size the rows were wrapped for. Wrap() does its work again only
    // when one of them differs.
    unsigned long long wrappedVersion = 0;
    int wrappedWidth = 0;
    int wrappedPixelSize = 0;

    // Draw() asks this before it follows the refs, since the objects belong to the scene system
    // and can go away without the console being told.
    bool Alive() const { return root && canvas && input && caret && scrollNote && rows.size() == VisibleRows; }

    void Build() {
        // If only a part was lost, the rest of the old panel goes first, so that two panels never
        // overlap.
        if (root) engine::Destroy(root.Get());
        rows.clear();
        engine::Object* o = engine::SceneManager::Active().CreateObject("DeveloperConsole");
        o->DontDestroyOnLoad();
        engine::EnsureRectTransform(*o);
        auto* c = o->AddComponent<engine::Canvas>();
        c->SetSortingOrder(SortingOrder);
        c->SetRaycastEnabled(false);
        auto* scaler = o->AddComponent<engine::CanvasScaler>();
        scaler->referenceResolution = {1920, 1080};
        // Scaling follows the height alone: on a screen 1440 pixels high the factor is 1440 / 1080
        // = 1.33, and 19-unit text is about 25 pixels high.
        scaler->matchWidthOrHeight = 1.0f;  // the same text size on wide phones, more of it
        root = o;
        canvas = c;

        engine::RectTransform& panel = engine::CreateUiObject("Panel", &o->GetTransform());
        panel.Set({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, PanelHeight});
        auto* back = panel.GetObject().AddComponent<engine::UiImage>();
        back->color = PanelColor;
        back->raycastTarget = false;

        for (int i = 0; i < VisibleRows; ++i) {
            engine::RectTransform& rt = engine::CreateUiObject("Row" + std::to_string(i), &panel.GetTransform());
            float top = -Margin - RowHeight * static_cast<float>(i);
            // The row stretches with the panel, so its width of -2 * Margin means the panel's
            // width less 32 units. Wrap() subtracts the same margin, and the two must stay equal
            // or rows end too early or run over the edge.
            rt.Set({0, 1}, {1, 1}, {0, 1}, {Margin, top}, {-2 * Margin, RowHeight});
            auto* t = rt.GetObject().AddComponent<engine::Text>();
            t->fontSize = OutputFontSize;
            t->alignment = engine::TextAnchor::MiddleLeft;
            // The text arrives already wrapped, so a label must not break it a second time.
            t->horizontalOverflow = engine::Text::HorizontalOverflow::Overflow;
            t->raycastTarget = false;
            rows.emplace_back(t);
        }

        engine::RectTransform& inputBack = engine::CreateUiObject("InputLine", &panel.GetTransform());
        inputBack.Set({0, 0}, {1, 0}, {0.5f, 0}, {0, Margin * 0.5f}, {-Margin, InputHeight});
        auto* inputImage = inputBack.GetObject().AddComponent<engine::UiImage>();
        inputImage->color = InputBackColor;
        inputImage->raycastTarget = false;
        engine::RectTransform& inputText = engine::CreateUiObject("Text", &inputBack.GetTransform());
        inputText.Set({0, 0}, {1, 1}, {0, 0.5f}, {Margin * 0.5f, 0}, {-Margin, 0});
        auto* it = inputText.GetObject().AddComponent<engine::Text>();
        it->fontSize = InputFontSize;
        it->alignment = engine::TextAnchor::MiddleLeft;
        it->horizontalOverflow = engine::Text::HorizontalOverflow::Overflow;
        it->color = OutputColor;
        it->raycastTarget = false;
        input = it;

        // A child of the input text, fixed to its left edge, so the caret's x is simply the width
        // of the text before it.
        engine::RectTransform& caretRect = engine::CreateUiObject("Caret", &inputText.GetTransform());
        caretRect.Set({0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {2.5f, InputFontSize * 1.25f});
        auto* ci = caretRect.GetObject().AddComponent<engine::UiImage>();
        ci->color = CaretColor;
        ci->raycastTarget = false;
        caret = ci;

        engine::RectTransform& note = engine::CreateUiObject("ScrollNote", &panel.GetTransform());
        note.Set({1, 1}, {1, 1}, {1, 1}, {-Margin, -4.0f}, {600, RowHeight});
        auto* nt = note.GetObject().AddComponent<engine::Text>();
        nt->fontSize = OutputFontSize * 0.85f;
        nt->alignment = engine::TextAnchor::MiddleRight;
        nt->color = CaretColor;
        nt->raycastTarget = false;
        scrollNote = nt;
        // Makes the next Wrap() start afresh, as Append() raises the version with each line of
        // output.
        wrappedVersion = 0;
    }

    // Falls back to 1 while there is no canvas, because VisibleText() can ask for wrapping before
    // the panel was ever built.
    float Scale() const { return canvas ? canvas->ScaleFactor() : 1.0f; }

    // Wraps every output line at the rows' width in pixels, as the rows will draw it.
    void Wrap(const std::deque<OutputLine>& output, unsigned long long version) {
        const float scale = Scale();
        const int pixelSize = engine::Font::ClampPixelSize(OutputFontSize * scale);
        const int width = engine::UiScreen::Width();
        // Called on each drawn frame and by each scroll, so unchanged output must cost nothing
        // here.
        if (wrappedVersion == version && wrappedWidth == width && wrappedPixelSize == pixelSize) {
            return;
        }
        wrapped.clear();
        engine::Font& font = *engine::Font::Default();
        engine::TextLayoutSettings settings;
        settings.pixelSize = pixelSize;
        settings.wrap = true;
        // Layout works in pixels, so the margins are scaled: 1280 pixels at a factor of 0.667
        // leave about 1259. The floor of 40 keeps a tiny window from giving a zero or negative
        // width.
        settings.wrapWidth = std::max(40.0f, static_cast<float>(width) - 2 * Margin * scale);
        for (const OutputLine& line : output) {
            // An empty line still takes one row, which keeps blank lines in a command's answer.
            if (line.text.empty()) {
                wrapped.push_back({std::string(), line.kind});
                continue;
            }
            engine::TextLayoutResult r = engine::LayoutText(font, line.text, settings);
            for (const engine::TextLine& l : r.lines) {
                std::string row;
                // The layout gives glyph ranges, not pieces of the source text, so a row's text is
                // put together again from the code points of its glyphs.
                for (int g = l.firstGlyph; g < l.firstGlyph + l.glyphCount; ++g) {
                    engine::AppendUtf8(row, r.glyphs[static_cast<size_t>(g)].ch.codepoint);
                }
                wrapped.push_back({std::move(row), line.kind});
            }
        }
        wrappedVersion = version;
        wrappedWidth = width;
        wrappedPixelSize = pixelSize;
    }

    // How many rows do not fit, which is the furthest the view can move up; 0 when all of them
    // fit.
    int MaxScroll() const { return std::max(0, static_cast<int>(wrapped.size()) - VisibleRows); }
};

// Both callbacks hold `this`, so the ids they return are kept and the destructor takes them out
// again.
ConsoleOverlay::ConsoleOverlay() : ui_(std::make_unique<Ui>()) {
    // The log's warnings and errors show in the console too (a command's own lines are already
    // its answer).
    logSink_ = engine::Log::AddSink([this](const engine::LogRecord& r) {
        if (running_ || r.level == engine::LogLevel::Info) return;
        Append(r.message, LineKind::Error);
    });
    dumpProvider_ = engine::StateDump::AddProvider("console", [this](engine::DumpValue& root) { AddToDump(root); });
}

ConsoleOverlay::~ConsoleOverlay() {
    engine::Log::RemoveSink(logSink_);
    engine::StateDump::RemoveProvider(dumpProvider_);
    // Capture is shared input state that outlives this object. Left on, it would keep the keys
    // from the game.
    if (open_) engine::Input::State().SetCaptured(false);
}

void ConsoleOverlay::SetOpen(bool open) {
    // Without this a repeated call would drop the player's held controls and jump the view back to
    // the newest row.
    if (open == open_) return;
    open_ = open;
    engine::Input::State().SetCaptured(open);
    // The player's intent and the touch hub forget held controls and pending presses, as when a
    // dialog opens or closes.
    game::PlayerIntentSampler::ResetPlayerInput();
    // Only browsing, key repeat and scrolling start over. The typed line and its caret stay, so a
    // half-written command is still there when the console opens again.
    historyIndex_ = -1;
    repeatKey_ = -1;
    scroll_ = 0;
}

void ConsoleOverlay::BeginFrame() {
    engine::InputState& in = engine::Input::State();
    if (in.CapturedKeyDown(Key::BackQuote)) {
        SetOpen(!open_);  // the text of this key (` or a layout's letter) is not typed
    } else if (open_) {
        HandleKeys();
    }
    // Also runs while the console is closed, because Draw() is what hides the panel.
    Draw();
}

void ConsoleOverlay::HandleKeys() {
    engine::InputState& in = engine::Input::State();
    // Tested before the typed text is read, so nothing else from this frame reaches the line.
    if (in.CapturedKeyDown(Key::Escape)) {
        SetOpen(false);
        return;
    }
    std::string typed;
    for (char c : in.CapturedText()) {
        // The key that toggles the console gives these characters, so they cannot be part of a
        // command.
        if (c != '`' && c != '~') typed += c;
    }
    if (!typed.empty()) Insert(Printable(typed, MaxLineBytes));

    const double now = engine::Time::RealtimeSinceStartupD();
    if (Repeats(static_cast<int>(Key::Backspace), now)) EraseBefore();
    if (Repeats(static_cast<int>(Key::Delete), now)) EraseAfter();
    // Repeats() stands first so that its timing is kept up even when the caret cannot move. The
    // loop then steps over whole characters: after "aé" the caret goes from byte 3 past the
    // continuation byte at 2 to byte 1.
    if (Repeats(static_cast<int>(Key::LeftArrow), now) && caret_ > 0) {
        do --caret_;
        while (caret_ > 0 && engine::IsUtf8Continuation(line_[caret_]));
    }
    if (Repeats(static_cast<int>(Key::RightArrow), now) && caret_ < line_.size()) {
        do ++caret_;
        while (caret_ < line_.size() && engine::IsUtf8Continuation(line_[caret_]));
    }
    if (in.CapturedKeyDown(Key::Home)) caret_ = 0;
    if (in.CapturedKeyDown(Key::End)) caret_ = line_.size();
    if (in.CapturedKeyDown(Key::UpArrow)) RecallHistory(-1);
    if (in.CapturedKeyDown(Key::DownArrow)) RecallHistory(+1);
    // One row less than a full page, so the last row read stays in view.
    if (in.CapturedKeyDown(Key::PageUp)) ScrollBy(VisibleRows - 1);
    if (in.CapturedKeyDown(Key::PageDown)) ScrollBy(-(VisibleRows - 1));
    if (float wheel = in.CapturedScrollDelta().y; wheel != 0.0f) ScrollBy(wheel > 0 ? WheelRows : -WheelRows);
    if (in.CapturedKeyDown(Key::Return) || in.CapturedKeyDown(Key::KeypadEnter)) {
        // The text is copied because the edit state is cleared before the command runs, caret
        // included: an offset left over from the old line would lie beyond the empty one.
        std::string line = line_;
        line_.clear();
        caret_ = 0;
        draft_.clear();
        historyIndex_ = -1;
        if (line.find_first_not_of(' ') != std::string::npos) {
            // The same command twice in a row is kept once, so the up arrow does not step through
            // copies.
            if (history_.empty() || history_.back() != line) history_.push_back(line);
            // At most one entry was added, so removing the oldest one is enough to hold the limit.
            if (history_.size() > MaxHistory) history_.erase(history_.begin());
        }
        Run(line);
    }
}

// A key acts when it goes down, then again after a pause while it is held.
bool ConsoleOverlay::Repeats(int key, double now) {
    engine::InputState& in = engine::Input::State();
    const Key k = static_cast<Key>(key);
    if (in.CapturedKeyDown(k)) {
        repeatKey_ = key;
        repeatAt_ = now + RepeatDelay;
        return true;
    }
    if (repeatKey_ != key) return false;
    if (!in.CapturedKey(k)) {
        repeatKey_ = -1;
        return false;
    }
    if (now < repeatAt_) return false;
    repeatAt_ = now + RepeatInterval;
    return true;
}

void ConsoleOverlay::Insert(const std::string& text) {
    // Besides stopping at a full line, this keeps the subtraction below from going under zero.
    if (text.empty() || line_.size() >= MaxLineBytes) return;
    std::string piece = Printable(text, MaxLineBytes - line_.size());
    line_.insert(caret_, piece);
    // Advances by the piece after cutting, which can be shorter than the text that came in.
    caret_ += piece.size();
}

void ConsoleOverlay::EraseBefore() {
    if (caret_ == 0) return;
    // Walks back to the first byte of the character before the caret, so that a character of
    // several bytes goes as a whole and the line stays valid UTF-8.
    size_t from = caret_ - 1;
    while (from > 0 && engine::IsUtf8Continuation(line_[from])) --from;
    line_.erase(from, caret_ - from);
    caret_ = from;
}

void ConsoleOverlay::EraseAfter() {
    if (caret_ >= line_.size()) return;
    size_t to = caret_ + 1;
    while (to < line_.size() && engine::IsUtf8Continuation(line_[to])) ++to;
    line_.erase(caret_, to - caret_);
}

// Steps through earlier commands, -1 for older and +1 for newer; an index of -1 means the player's
// own line is shown. With history a, b and "x" typed, Up saves x and shows b, Up shows a, and a
// further Up stays there; Down shows b, and Down again brings x back. Changes made to a recalled
// line are lost at the next step.
void ConsoleOverlay::RecallHistory(int step) {
    if (history_.empty()) return;
    const int newest = static_cast<int>(history_.size()) - 1;
    if (historyIndex_ < 0) {
        if (step > 0) return;
        draft_ = line_;
        historyIndex_ = newest;
    } else {
        historyIndex_ += step;
        if (historyIndex_ < 0) historyIndex_ = 0;
        if (historyIndex_ > newest) {  // past the newest: back to what was being typed
            historyIndex_ = -1;
            line_ = draft_;
            caret_ = line_.size();
            return;
        }
    }
    line_ = history_[static_cast<size_t>(historyIndex_)];
    caret_ = line_.size();
}

void ConsoleOverlay::Run(const std::string& line) {
    if (line.find_first_not_of(" \t") == std::string::npos) return;
    // Set only around the call, so that the log sink skips warnings and errors logged by the
    // command, whose answer is added below.
    running_ = true;
    std::vector<engine::Console::Result> results = engine::Console::Run(line);
    running_ = false;
    for (const engine::Console::Result& r : results) {
        ++commandsRun_;
        if (r.refused) ++refusals_;
        Append("> " + r.command, LineKind::Echo);
        size_t start = 0;
        // Splits the answer at line feeds, as Append() would drop them and join the lines. "a\nb"
        // gives two lines, "a\n" gives a and a blank one, and an empty answer gives none after the
        // echo.
        while (start <= r.output.size() && !r.output.empty()) {
            size_t nl = r.output.find('\n', start);
            Append(r.output.substr(start, nl == std::string::npos ? std::string::npos : nl - start),
                   r.refused ? LineKind::Error : LineKind::Output);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    scroll_ = 0;  // the answer is what the player wants to see
}

void ConsoleOverlay::Append(std::string text, LineKind kind) {
    output_.push_back({Printable(text, MaxLineBytes), kind});
    // The number of lines cannot show a change once the list is full, since one goes out for each
    // that comes in. The version still does.
    ++outputVersion_;
    while (output_.size() > MaxOutputLines) output_.pop_front();
}

void ConsoleOverlay::ScrollBy(int rows) {
    // The limit depends on the wrapped rows, so they must be up to date before the clamp.
    ui_->Wrap(output_, outputVersion_);
    scroll_ = std::clamp(scroll_ + rows, 0, ui_->MaxScroll());
}

std::vector<std::string> ConsoleOverlay::VisibleText() const {
    // Wraps for itself, so the result is right even when nothing has been drawn since the last
    // output.
    ui_->Wrap(output_, outputVersion_);
    std::vector<std::string> out;
    const int total = static_cast<int>(ui_->wrapped.size());
    const int last = total - std::clamp(scroll_, 0, ui_->MaxScroll());  // one past the bottom row
    for (int i = std::max(0, last - VisibleRows); i < last; ++i) out.push_back(ui_->wrapped[static_cast<size_t>(i)].text);
    return out;
}

void ConsoleOverlay::Draw() {
    if (!open_) {
        // Closing only hides the panel. Its objects are kept for the next opening.
        if (ui_->root && ui_->root->ActiveSelf()) ui_->root->SetActive(false);
        return;
    }
    // Building comes before wrapping, because the canvas gives the scale the rows are wrapped at.
    if (!ui_->Alive()) ui_->Build();
    if (!ui_->root->ActiveSelf()) ui_->root->SetActive(true);
    ui_->Wrap(output_, outputVersion_);
    // A wider window or dropped old lines can leave fewer rows than before, and an old position
    // would then point past the top.
    scroll_ = std::clamp(scroll_, 0, ui_->MaxScroll());

    // The newest rows sit at the bottom of the panel, just above the input line.
    const int total = static_cast<int>(ui_->wrapped.size());
    const int last = total - scroll_;
    const int first = std::max(0, last - VisibleRows);
    const int shown = last - first;
    for (int i = 0; i < VisibleRows; ++i) {
        engine::Text* row = ui_->rows[static_cast<size_t>(i)].Get();
        // With too few rows to fill the panel the blank labels come first: 3 rows go to the last 3
        // labels, and for the ones above them the index falls below `first` and the label is
        // cleared.
        const int index = first + i - (VisibleRows - shown);
        if (index < first || index >= last) {
            row->text.clear();
            continue;
        }
        const Ui::Row& r = ui_->wrapped[static_cast<size_t>(index)];
        row->text = r.text;
        row->color = r.kind == LineKind::Echo ? EchoColor : r.kind == LineKind::Error ? ErrorColor : OutputColor;
    }
    ui_->scrollNote->text = scroll_ > 0 ? engine::Str("{} more below (PageDown)", scroll_) : std::string();

    const std::string prompt = "> ";
    ui_->input->text = prompt + line_;
    // The caret stands after the characters before it, measured as the label draws them.
    const float scale = ui_->Scale();
    engine::TextLayoutSettings settings;
    settings.pixelSize = engine::Font::ClampPixelSize(InputFontSize * scale);
    // The prompt is measured too, as it is part of the same label, and with the label's own font
    // size.
    const float before = engine::LayoutText(*engine::Font::Default(), prompt + line_.substr(0, caret_), settings).width;
    // The width is in pixels but positions are in canvas units: 90 pixels at a factor of 2 put the
    // caret at 45 + 1 = 46.
    ui_->caret->GetRectTransform().SetAnchoredPosition({before / scale + 1.0f, 0});
}

void ConsoleOverlay::AddToDump(engine::DumpValue& root) const {
    auto& d = root["console"];
    d["open"] = open_;
    d["line"] = line_;
    // A byte offset, so it can be larger than the number of characters shown.
    d["caret"] = static_cast<double>(caret_);
    d["outputLines"] = static_cast<double>(output_.size());
    d["scrollRows"] = scroll_;
    d["history"] = static_cast<double>(history_.size());
    d["commandsRun"] = static_cast<double>(commandsRun_);
    d["refusals"] = static_cast<double>(refusals_);
    d["inputCaptured"] = engine::Input::State().Captured();
    auto& recent = d["recent"];
    // The last 12 lines, or all of them when there are fewer: 40 lines start at index 28.
    const size_t from = output_.size() > 12 ? output_.size() - 12 : 0;
    for (size_t i = from; i < output_.size(); ++i) {
        const OutputLine& l = output_[i];
        // The prefix tells the kinds apart in plain text. An echo needs none, since Run() already
        // put "> " in front of it.
        recent.Append((l.kind == LineKind::Echo ? "" : l.kind == LineKind::Error ? "! " : "  ") + l.text);
    }
}

}  // namespace app
