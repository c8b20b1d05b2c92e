#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

namespace engine {
class Image;
class Sprite;
class SpriteAtlas;
class SpriteRenderer;
}  // namespace engine

namespace pimoly {

// A flip-book: shows the frames named by spriteName ("{0}" is the frame number, 1 to frameMax) one
// after another, spritePerFrame game frames each, looping or once, on a sprite renderer in the world or
// on a UI image (both when both are set).
class ImageAnimation : public engine::Component {
  public:
    // A flipbook on a canvas image: `frameCount` sprites of `atlas` named after `spriteName` ("..._{0}" is
    // replaced by 1, 2, ...), one every `ticksPerFrame` frames.
    static ImageAnimation* OnImage(engine::Image& image, std::shared_ptr<engine::SpriteAtlas> atlas,
                                   std::string spriteName, int32_t frameCount, int32_t ticksPerFrame);

    void Start() override;
    void OnEnable() override;
    void Update() override;

    // A new atlas reloads the frames from it, so a shop that releases its atlas on closing and asks for
    // it again on opening does not keep showing the released one.
    void SetAtlas(const std::string& name);
    // Lets go of the atlas and its frames, the one shown too, so a hidden screen holds no pixels of them;
    // SetAtlas brings them back.
    void ReleaseAtlas();

    std::vector<std::shared_ptr<const engine::Sprite>> sprites;
    int32_t frameMax = 0;
    std::string spriteName;
    int32_t spritePerFrame = 6;
    bool loop = true;
    bool destroyOnEnd = false;
    int32_t index = 1;
    engine::Ref<engine::SpriteRenderer> image;
    engine::Ref<engine::Image> uiImage;
    int32_t frame = 0;
    bool isActive = false;
    std::shared_ptr<engine::SpriteAtlas> m_atlas;

  private:
    void LoadFrames();
};

}  // namespace pimoly
