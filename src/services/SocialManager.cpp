#include "services/SocialManager.h"

#include "platform/Device.h"
#include "platform/Services.h"

#ifndef PIMOLY_SHARE_LINK
#error "PIMOLY_SHARE_LINK must come from the build settings"
#endif

namespace pimoly {

void SocialManager::Awake() {
    if (!s_instance) s_instance = this;
}

std::string SocialManager::ShareLink() {
    return PIMOLY_SHARE_LINK;
}

void SocialManager::SharePost(SocialType type, const std::string& text, const std::string& url) {
    mType = type;
    message = text;
    mURL = url;
    ++shareCount;
    // The share bridge exists only on Android; this build has none, so nothing more happens.
}

void SocialManager::ShareToService(SocialType type, const std::string& text) {
    if (type == SocialType::facebook) {
        SharePost(type, "", ShareLink());
    } else {
        SharePost(type, text, "");
    }
}

}  // namespace pimoly
