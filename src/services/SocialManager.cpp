#include "services/SocialManager.h"

#include <cstdio>

#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/Threads.h"
#include "platform/World.h"
#include "platform/render/JpegWriter.h"

#ifndef PIMOLY_SHARE_LINK
#error "PIMOLY_SHARE_LINK must come from the build settings"
#endif
#ifndef PIMOLY_FACEBOOK_APP_ID
#error "PIMOLY_FACEBOOK_APP_ID must come from the build settings"
#endif

namespace pimoly {

void SocialManager::Awake() {
    if (!s_instance) s_instance = this;
    mFacebookAppID = PIMOLY_FACEBOOK_APP_ID;
}

void SocialManager::Start() {
    // The packaged picture is the source; a failure leaves whatever an earlier start prepared. Decoding
    // and encoding it takes longer than a frame, so a window does it beside its first frames.
    const std::string packaged = engine::Paths::FindAsset("share/" + loadimageName);
    const auto launch = world().screen().realTime() && engine::kBackgroundThreads ? std::launch::async
                                                                                  : std::launch::deferred;
    preparing_ = std::async(launch, [packaged, target = SharePicturePath()] {
        std::string error;
        if (packaged.empty() || !engine::WriteJpegCopy(packaged, target, 90, &error))
            std::fprintf(stderr, "share: the share picture is not prepared (%s)\n",
                         packaged.empty() ? "it is not packaged" : error.c_str());
    });
    if (launch == std::launch::deferred) WaitForSharePicture();
}

void SocialManager::WaitForSharePicture() {
    if (preparing_.valid()) preparing_.wait();
}

std::string SocialManager::SharePicturePath() const {
    return engine::Paths::DataDir() + "/" + saveimageName;
}

void SocialManager::OnPostResult(SocialType /*type*/) {}

std::string SocialManager::ShareLink() {
    return PIMOLY_SHARE_LINK;
}

void SocialManager::SharePost(SocialType type, const std::string& text, const std::string& url) {
    mType = type;
    message = text;
    mURL = url;
    ++shareCount;
    WaitForSharePicture();  // a share carries the picture
    // Where the platform has no share sheet (a desktop) nothing more happens.
    if (auto* device = engine::Services::device()) device->Share(text, url, SharePicturePath());
}

void SocialManager::ShareToService(SocialType type, const std::string& text) {
    if (type == SocialType::facebook) {
        SharePost(type, "", ShareLink());
    } else {
        SharePost(type, text, "");
    }
}

}  // namespace pimoly
