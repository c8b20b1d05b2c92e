#pragma once

#include <future>
#include <string>

#include "core/EnumExpression.h"
#include "platform/Instance.h"

namespace pimoly {

// Shares a text, a link and the game's share picture to one of three social services through the share
// bridge of the phone. Only Android has that bridge; elsewhere a share is remembered and goes nowhere.
class SocialManager : public engine::Component {
  public:
    using SocialType = SocialManagerEnums::SocialType;

    static SocialManager* instance() { return engine::RegisteredOrNamed(s_instance, "ManagerModules"); }
    void Awake() override;
    // Starts preparing the share picture before the first frame: the packaged picture as a JPEG in the
    // data folder, written beside the frames (an object going waits for it).
    void Start() override;
    // Until the share picture is written (or has failed).
    void WaitForSharePicture();

    void SharePost(SocialType type, const std::string& message, const std::string& url);
    // What the game's buttons share: the first service takes the app's link alone, the others the text.
    void ShareToService(SocialType type, const std::string& text);
    // The app's link that some shares carry (a build setting).
    static std::string ShareLink();
    // What a share reports back: nothing is done with it.
    void OnPostResult(SocialType type);
    // Where the prepared share picture is kept.
    std::string SharePicturePath() const;

    // The first service's application identifier (a build setting).
    std::string mFacebookAppID;
    std::string loadimageName = "share_pimoly_b.png";
    std::string saveimageName = "share_pimoly_b.jpg";
    std::string mURL;
    SocialType mType = SocialType::facebook;
    std::string message;
    // Shares asked for since start-up, for the automation interface and the tests.
    int shareCount = 0;

  private:
    std::future<void> preparing_;
    static inline engine::Ref<SocialManager> s_instance;
};

}  // namespace pimoly
