/*
 * Collects callbacks from subsystems and runs them on request to build JSON: named providers for
 * the dump, inspectors for a single object. The JSON type keeps insertion order, so the order of
 * writes here is the order of the output.
 */
#include "platform/automation/Automation.h"

#include <algorithm>

#include "platform/Object.h"

namespace engine {

void Automation::AddDumpKey(std::string key, std::function<Json()> provider) {
    for (auto& entry : keys_) {
        if (entry.first == key) {
            // Adding a key again swaps its provider but keeps its place.
            entry.second = std::move(provider);
            return;
        }
    }
    keys_.emplace_back(std::move(key), std::move(provider));
}

Automation::Json Automation::Dump() const {
    Json out = Json::object();
    const auto& order = order_;
    for (const auto& key : order) {
        for (const auto& entry : keys_) {
            // A name in the order without a provider writes nothing.
            if (entry.first == key) out[key] = entry.second();
        }
    }
    for (const auto& entry : keys_) {
        if (std::find(order.begin(), order.end(), entry.first) == order.end())
            out[entry.first] = entry.second();
    }
    return out;
}

void Automation::AddObjectInspector(std::function<void(const GameObject&, Json&)> inspector) {
    inspectors_.push_back(std::move(inspector));
}

Automation::Json Automation::DescribeObject(const GameObject& object) const {
    Json out = Json::object();
    out["path"] = object.Path();
    out["activeSelf"] = object.activeSelf();
    out["activeInHierarchy"] = object.activeInHierarchy();
    const Vector3 p = object.position();
    out["x"] = p.x;
    out["y"] = p.y;
    // Inspectors run last, so one that writes a basic field replaces it.
    for (const auto& inspect : inspectors_) inspect(object, out);
    return out;
}

}  // namespace engine
