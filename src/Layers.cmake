# The game in layers, each a library that may use only the layers under it:
#   engine (platform/) -> vocabulary (core/) -> subsystems -> screens -> scenes -> the executable.
# tools/check_layers.py holds the same order for includes and runs with the tests.

set(PIMOLY_ENGINE_SOURCES
  platform/AssetFiles.cpp
  platform/CharConv.cpp
  platform/Clock.cpp
  platform/DateTime.cpp
  platform/Device.cpp
  platform/FileWrite.cpp
  platform/GameObject.cpp
  platform/Paths.cpp
  platform/Random.cpp
  platform/Resources.cpp
  platform/Scenes.cpp
  platform/Sequence.cpp
  platform/World.cpp
  platform/animation/AnimationCurve.cpp
  platform/animation/Animator.cpp
  platform/animation/AnimatorController.cpp
  platform/animation/TimelineAnimation.cpp
  platform/animation/Tween.cpp
  platform/app/Application.cpp
  platform/app/GlRendererProbe.cpp
  platform/app/Options.cpp
  platform/app/RendererChoice.cpp
  platform/app/StartupChecks.cpp
  platform/audio/AudioClip.cpp
  platform/audio/AudioSystem.cpp
  platform/audio/EffectSource.cpp
  platform/audio/MixerAudioBackend.cpp
  platform/audio/MusicSource.cpp
  platform/audio/RecordingAudioBackend.cpp
  platform/automation/Automation.cpp
  platform/automation/ScriptArguments.cpp
  platform/automation/ScriptRunner.cpp
  platform/automation/SessionScript.cpp
  platform/particles/ParticleSystem.cpp
  platform/physics/Collider2D.cpp
  platform/physics/PhysicsSystem.cpp
  platform/physics/Rigidbody2D.cpp
  platform/render/Camera.cpp
  platform/render/FontCache.cpp
  platform/render/ImageSource.cpp
  platform/render/JpegWriter.cpp
  platform/render/PackedAtlas.cpp
  platform/render/PageTextureCache.cpp
  platform/render/PngWriter.cpp
  platform/render/RasterCache.cpp
  platform/render/RasterWorkers.cpp
  platform/render/RenderContext.cpp
  platform/render/RenderDevice.cpp
  platform/render/RenderSystem.cpp
  platform/render/SdlHandles.cpp
  platform/render/ShelfPacker.cpp
  platform/render/SpriteAtlas.cpp
  platform/render/SpriteRenderer.cpp
  platform/render/TextCache.cpp
  platform/render/TextLabel.cpp
  platform/services/DesktopGameServices.cpp
  platform/services/DialogPopup.cpp
  platform/services/GameServicesScreens.cpp
  platform/services/HouseAds.cpp
  platform/ui/Canvas.cpp
  platform/ui/RectTransform.cpp
  platform/ui/UiControls.cpp
  platform/ui/UiGraphics.cpp
  platform/ui/UiParticles.cpp
  platform/ui/UiTimelinePose.cpp
)

# The engine's pieces that differ between a desktop (or phone) build and a web page.
set(PIMOLY_DESKTOP_ENGINE_SOURCES
  platform/net/HttpClient.cpp
)
set(PIMOLY_WEB_ENGINE_SOURCES
  platform/web/WebHttpClient.cpp
  platform/web/WebPage.cpp
)
if(EMSCRIPTEN)
  list(APPEND PIMOLY_ENGINE_SOURCES ${PIMOLY_WEB_ENGINE_SOURCES})
else()
  list(APPEND PIMOLY_ENGINE_SOURCES ${PIMOLY_DESKTOP_ENGINE_SOURCES})
endif()

set(PIMOLY_VOCABULARY_SOURCES
  core/SafeValues.cpp
  core/Serialization.cpp
)

set(PIMOLY_SUBSYSTEM_SOURCES
  persistence/CryptoManager.cpp
  persistence/SaveData.cpp
  persistence/SaveLoad.cpp
  resources/AtlasManager.cpp
  resources/FontManager.cpp
  resources/LocaleManager.cpp
  resources/SoundManager.cpp
  resources/SoundPlayer.cpp
  game/GameController.cpp
  game/GameData.cpp
  game/GameSession.cpp
  game/IngameManager.cpp
  game/PlayIntegrity.cpp
  game/SceneLoadManager.cpp
  game/TimeManager.cpp
  game/TouchManager.cpp
  world/BlockUnit.cpp
  world/CloudScroll.cpp
  world/ImageAnimation.cpp
  world/ItemUnit.cpp
  world/MainSceneEffect.cpp
  world/MapController.cpp
  world/MapPreset.cpp
  world/MapScroll.cpp
  world/WideScreenFraming.cpp
  runner/Player.cpp
  runner/PlayerController.cpp
  runner/RunnerEffects.cpp
  services/AchivementData.cpp
  services/AchivementManager.cpp
  services/AdMobManager.cpp
  services/EtcUtil.cpp
  services/FirebaseManager.cpp
  services/NetworkManager.cpp
  services/OurgamesInfo.cpp
  services/OurgamesScrollList.cpp
  services/SCI_OurgameInfo.cpp
  services/SocialManager.cpp
  dailybonus/DailyBonusManager.cpp
  ui/LayoutTable.cpp
  ui/LoadingIndicator.cpp
  ui/PopupCurve.cpp
  ui/ScreenEffects.cpp
  ui/ScreenFade.cpp
  ui/ScreenMotion.cpp
  ui/UIController.cpp
)

set(PIMOLY_SCREEN_SOURCES
  screens/AnimationEventCallback.cpp
  screens/HudEaseIn.cpp
  screens/PopupController.cpp
  screens/ScrollRectSnap.cpp
  screens/UI_DailyBonus.cpp
  screens/UI_Ingame.cpp
  screens/UI_Main.cpp
  screens/UI_Result.cpp
  screens/UI_Shop.cpp
)

set(PIMOLY_SCENE_SOURCES
  scenes/Autopilot.cpp
  scenes/GameAutomation.cpp
  scenes/GameScenes.cpp
  scenes/KeptParts.cpp
  scenes/dailybonus/DailyBonusScene.cpp
  scenes/dailybonus/DailyBonusScreen.cpp
  scenes/game/GameScene.cpp
  scenes/game/IngameScreen.cpp
  scenes/game/LogoScreen.cpp
  scenes/game/MainScreen.cpp
  scenes/game/ResultScreen.cpp
  scenes/game/ShopScreen.cpp
  scenes/splash/SplashScene.cpp
  scenes/stage/RunnerBuilder.cpp
  scenes/stage/Stage.cpp
  scenes/stage/WorldBuilder.cpp
)

list(TRANSFORM PIMOLY_ENGINE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM PIMOLY_VOCABULARY_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM PIMOLY_SUBSYSTEM_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM PIMOLY_SCREEN_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM PIMOLY_SCENE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

# Every layer compiles with the same warnings; no path of this machine goes into the game (the assets are
# found at run time, src/platform/Paths.h; in the build tree a marker next to each executable names them).
function(pimoly_layer target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  target_compile_options(${target} PRIVATE ${PIMOLY_WARNINGS})
  target_compile_options(${target} PUBLIC -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
endfunction()

pimoly_layer(pimoly_engine ${PIMOLY_ENGINE_SOURCES})
# SDL is the engine's own business: no header above the engine reaches it, so it is linked privately and
# a game file that includes an SDL header does not compile.
target_link_libraries(pimoly_engine
  PUBLIC nlohmann_json::nlohmann_json
  PRIVATE SDL2::SDL2 SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer SDL2_ttf::SDL2_ttf
          OpenSSL::Crypto ZLIB::ZLIB ${PIMOLY_PLATFORM_LIBRARIES})

pimoly_layer(pimoly_vocabulary ${PIMOLY_VOCABULARY_SOURCES})
target_link_libraries(pimoly_vocabulary PUBLIC nlohmann_json::nlohmann_json)

pimoly_layer(pimoly_subsystems ${PIMOLY_SUBSYSTEM_SOURCES})
target_link_libraries(pimoly_subsystems PUBLIC pimoly_vocabulary pimoly_engine PRIVATE OpenSSL::Crypto)

pimoly_layer(pimoly_screens ${PIMOLY_SCREEN_SOURCES})
target_link_libraries(pimoly_screens PUBLIC pimoly_subsystems)

pimoly_layer(pimoly_scenes ${PIMOLY_SCENE_SOURCES})
target_link_libraries(pimoly_scenes PUBLIC pimoly_screens)
add_dependencies(pimoly_scenes pimoly_assets)
