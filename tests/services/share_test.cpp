// The share picture: the packaged PNG is prepared as a JPEG in the data folder before the first frame.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Paths.h"
#include "services/SocialManager.h"
#include "support/HeadlessGame.h"

namespace {

TEST(SharePicture, IsPreparedAsAJpegInTheDataFolderAtStartUp) {
    testsupport::HeadlessGame game;
    ASSERT_TRUE(game.ok()) << game.error();
    ASSERT_TRUE(game.Run("seconds 1"));
    const std::string path = engine::Paths::DataDir() + "/share_pimoly_b.jpg";
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    ASSERT_GE(bytes.size(), 3u) << path;
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);  // a JPEG's start of image
    SDL_Surface* picture = IMG_Load(path.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 1024);
    EXPECT_EQ(picture->h, 512);
    SDL_FreeSurface(picture);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

}  // namespace
