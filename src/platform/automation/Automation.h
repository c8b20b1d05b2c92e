#pragma once

#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace engine {

class GameObject;

// What subsystems contribute to the automation interface: dump keys, object fields, the autopilot and
// the UI hit testing behind `click`.
class Automation {
  public:
    using Json = nlohmann::ordered_json;

    // The order in which dump keys are written, whatever order subsystems register them in: the game
    // gives its own; keys it does not name follow in the order they were added.
    void SetDumpKeyOrder(std::vector<std::string> order) { order_ = std::move(order); }

    void AddDumpKey(std::string key, std::function<Json()> provider);
    Json Dump() const;

    // Adds fields (text, sprite, interactable, fill, or a UI element's screen x and y) to `object PATH`.
    void AddObjectInspector(std::function<void(const GameObject&, Json&)> inspector);
    Json DescribeObject(const GameObject& object) const;

    void SetAutopilot(std::function<void(bool)> toggle) { autopilot_ = std::move(toggle); }
    bool HasAutopilot() const { return static_cast<bool>(autopilot_); }
    void SetAutopilotEnabled(bool on) const {
        if (autopilot_) autopilot_(on);
    }
    // Measurement runs in a window: the autopilot is on from the start, also starts a run from the menu,
    // and notes when its run began (frames are counted from there).
    void SetAutopilotPlaysFromStart(bool on) { autopilotPlaysFromStart_ = on; }
    bool autopilotPlaysFromStart() const { return autopilotPlaysFromStart_; }
    void NoteAutopilotRunStarted() { autopilotRunStarted_ = true; }
    bool autopilotRunStarted() const { return autopilotRunStarted_; }

    // UI hit testing: the centre of an element in logical screen coordinates, if it is a UI element, and
    // the element the ray cast hits at a point.
    struct UiHitTester {
        std::function<std::optional<Vector2>(const GameObject&)> centerOf;
        std::function<const GameObject*(Vector2)> hitAt;
        // What the last press of the pointer landed on, when the frame handled it (null: nothing).
        std::function<const GameObject*()> lastPressHit;
    };
    void SetUiHitTester(UiHitTester tester) { ui_ = std::move(tester); }
    const UiHitTester& ui() const { return ui_; }

    // Whether dumps read in full what happened since the previous one (every dump of a headless run, a
    // window's final dump). Otherwise the records behind those keys keep only their latest entries.
    void SetKeepsRecords(bool on) { keepsRecords_ = on; }
    bool keepsRecords() const { return keepsRecords_; }

  private:
    std::vector<std::pair<std::string, std::function<Json()>>> keys_;
    std::vector<std::function<void(const GameObject&, Json&)>> inspectors_;
    std::vector<std::string> order_;
    std::function<void(bool)> autopilot_;
    bool autopilotPlaysFromStart_ = false;
    bool autopilotRunStarted_ = false;
    bool keepsRecords_ = false;
    UiHitTester ui_;
};

}  // namespace engine
