// Runs in each skin and in the Mirn mode, photographed offscreen. The themes must differ on screen; with
// PIMOLY_SHOTS set to a folder the pictures are kept there for a person to look at.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "support/HeadlessGame.h"
#include "world/ItemUnit.h"

namespace {

using Skin = pimoly::EnumExpression::PlayerSkinType;

// The colour of the sky near the top left, where no sprite of the run sits.
uint32_t SkyColour(const std::string& png) {
    SDL_Surface* shot = IMG_Load(png.c_str());
    if (!shot) return 0;
    // Whatever pixel format the PNG loads as, RGBA32 puts red, green, blue and alpha in that byte
    // order in memory, so the indices below hold on any platform.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    // Column 40 of row 300: pitch is the byte length of a row, padding included, and each pixel
    // takes four bytes. The picture must have more than 300 rows.
    const auto* p = static_cast<const uint8_t*>(rgba->pixels) + 300 * rgba->pitch + 40 * 4;
    const uint32_t colour = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);
    return colour;
}

std::string Shot(testsupport::HeadlessGame& game, const std::string& name) {
    const char* keep = std::getenv("PIMOLY_SHOTS");
    const auto dir = keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path();
    // The process id keeps test processes running side by side from writing over each other's
    // pictures.
    const std::string path = (dir / ("run_" + name + "_" + std::to_string(::getpid()) + ".png")).string();
    EXPECT_TRUE(game.Run("screenshot " + path)) << game.lastError();
    return path;
}

TEST(ScreenshotTour, EachSkinAndTheMirnModeShowTheirOwnTheme) {
    std::set<uint32_t> skies;
    for (Skin skin : {Skin::Normal, Skin::Dino, Skin::Fox, Skin::Tiger}) {
        engine::AppOptions options;
        options.seed = 8;
        testsupport::HeadlessGame game(options);
        ASSERT_TRUE(game.ok());
        game.Run("seconds 4");
        auto& gc = *pimoly::GameController::instance();
        // The menu is skipped: skin and input flag are set by hand before StartGame, so the run
        // begins with the theme under test.
        gc.SetSkin(skin);
        gc.inputEable = true;
        gc.StartGame();
        game.Run("autopilot on");
        game.Run("seconds 12");
        const std::string path = Shot(game, std::string(ToString(skin)));
        skies.insert(SkyColour(path));
        if (!std::getenv("PIMOLY_SHOTS")) std::filesystem::remove(path);
        if (skin == Skin::Normal) {
            auto& run = *pimoly::IngameManager::instance();
            auto* coin = game.world().CreateGameObject("mirn");
            coin->SetTag("Item");
            coin->AddComponent<pimoly::ItemUnit>()->m_Type = pimoly::EnumExpression::ItemType::MirnCoin;
            // One coin object is handed over five times, which is the MirnModeNum of 5 that the
            // GameData test expects; the character then reads Mirn.
            for (int i = 0; i < 5; ++i) run.CheckItem(*coin);
            game.Run("seconds 1.5");
            ASSERT_EQ(game.Dump()["runner"]["character"], "Mirn");
            const std::string mirn = Shot(game, "Mirn");
            skies.insert(SkyColour(mirn));
            if (!std::getenv("PIMOLY_SHOTS")) std::filesystem::remove(mirn);
        }
    }
    // The set drops duplicates, so two themes with the same colour would leave four entries or
    // fewer.
    EXPECT_EQ(skies.size(), 5u) << "four skins and the Mirn mode, each with its own sky";
}

}  // namespace
