#pragma once

namespace engine {
class World;
}

namespace scenes {

// What every scene holds of the application's kept parts: the manager modules, the ad and atlas managers
// and the screens. A copy of what an earlier scene already keeps removes itself; the screens are built
// only once, since building a copy would rasterise all their art for nothing.
void BuildKeptParts(engine::World& world);

}  // namespace scenes
