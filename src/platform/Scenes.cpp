/*
 * Keeps scene builders by name and swaps scenes by running them. Requests made during a frame, and
 * asynchronous ones at any time, wait in pending_ with the frame they become ready in.
 * ProcessPending runs those that are due through Activate, then completes their AsyncOperation.
 */
#include "platform/Scenes.h"

#include <cstdio>

#include "platform/World.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void()> callback) {
    if (!callback) return;
    if (done_) {
        callback();
    } else {
        callbacks_.push_back(std::move(callback));
    }
}

void SceneManager::Register(std::string name, Builder builder) {
    builders_[std::move(name)] = std::move(builder);
}

bool SceneManager::Has(std::string_view name) const {
    return builders_.find(name) != builders_.end();
}

bool SceneManager::LoadScene(std::string_view name) {
    if (!Has(name)) {
        std::fprintf(stderr, "LoadScene: no scene named \"%.*s\"\n", static_cast<int>(name.size()),
                     name.data());
        return false;
    }
    if (!world_.inFrame()) {
        Activate(std::string(name));
        return true;
    }
    pending_.push_back({std::string(name), nullptr, world_.time().frameCount()});
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    if (!Has(name)) {
        std::fprintf(stderr, "LoadSceneAsync: no scene named \"%.*s\"\n", static_cast<int>(name.size()),
                     name.data());
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = std::string(name);
    op->started_ = true;
    // Outside a frame the next frame is the first one after the request.
    const int64_t frame = world_.time().frameCount() + 1;
    pending_.push_back({std::string(name), op, frame});
    return op;
}

void SceneManager::ProcessPending() {
    const int64_t frame = world_.time().frameCount();
    for (size_t i = 0; i < pending_.size();) {
        if (pending_[i].readyFrame > frame) {
            ++i;
            continue;
        }
        // The entry leaves the queue before its builder runs, because a builder or callback may
        // request another load and grow pending_. Index i then names the next entry, and a request
        // added for this same frame is still handled in this pass.
        Pending p = std::move(pending_[i]);
        pending_.erase(pending_.begin() + static_cast<long>(i));
        Activate(p.name);
        if (p.operation) {
            // Set before the callbacks run, so that a callback which calls OnCompleted again has
            // its function run at once.
            p.operation->done_ = true;
            auto callbacks = std::move(p.operation->callbacks_);
            p.operation->callbacks_.clear();
            for (auto& cb : callbacks) cb();
        }
    }
}

void SceneManager::Activate(const std::string& name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) return;
    ++activeId_;
    world_.DestroySceneObjects(activeId_);
    // Set before the builder runs, so it already sees its own scene as the active one.
    activeName_ = name;
    ++loadCount_;
    World::BuildBatch batch(world_);
    it->second(world_);
}

}  // namespace engine
