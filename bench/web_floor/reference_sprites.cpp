// The yardstick for the web benchmark (bench/web_bench.sh): the least an SDL2 page does to draw what a
// frame of a run draws, 200 alpha-blended sprites and 4 text labels, as bench/reference_sprites.cpp does
// on the desktop; here on a canvas of the game's size (its CSS box at the pixel ratio the game's page
// caps to), with the game's renderer and the browser's animation frames as its pacing. index.html beside
// it loads it; the benchmark reads the frames drawn through reference_frames().
#include <SDL.h>
#include <SDL_ttf.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// As the game's page: sharper than 2x costs pixels nobody sees.
constexpr double kMaxPixelRatio = 2.0;
constexpr const char* kCanvas = "#canvas";
constexpr const char* kFont = "/font.ttf";

// A soft-edged disc with a lighter core: every pixel blends, as the game's anti-aliased art does at its
// edges.
SDL_Texture* MakeSprite(SDL_Renderer* renderer, int size, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    const float half = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float alpha = std::clamp((1.0f - d) * 4.0f, 0.0f, 1.0f) * 0.9f;
            const float light = 1.0f - 0.5f * d;
            const auto a = static_cast<Uint32>(alpha * 255.0f);
            const auto rr = static_cast<Uint32>(static_cast<float>(r) * light);
            const auto gg = static_cast<Uint32>(static_cast<float>(g) * light);
            const auto bb = static_cast<Uint32>(static_cast<float>(b) * light);
            pixels[y * surface->pitch / 4 + x] = (a << 24) | (rr << 16) | (gg << 8) | bb;
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

struct Label {
    SDL_Texture* texture = nullptr;
    SDL_Rect rect{};
    std::string text;

    void Set(SDL_Renderer* renderer, TTF_Font* font, const std::string& value, int x, int y) {
        if (value == text && texture) return;
        text = value;
        if (texture) SDL_DestroyTexture(texture);
        texture = nullptr;
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) return;
        texture = SDL_CreateTextureFromSurface(renderer, surface);
        rect = {x, y, surface->w, surface->h};
        SDL_FreeSurface(surface);
    }
};

struct Sprite {
    int texture;
    float x, y, vx, vy;
};

struct Scene {
    SDL_Renderer* renderer = nullptr;
    TTF_Font* font = nullptr;
    std::vector<SDL_Texture*> textures;
    std::vector<Sprite> sprites;
    Label labels[4];
    Uint64 last = 0;
    long long frames = 0;
};

constexpr int kSizes[] = {48, 64, 96, 128};
Scene g_scene;

void Frame() {
    Scene& s = g_scene;
    for (SDL_Event e; SDL_PollEvent(&e);) {
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    const float dt = static_cast<float>(static_cast<double>(now - s.last) /
                                        static_cast<double>(SDL_GetPerformanceFrequency()));
    s.last = now;
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(s.renderer, &w, &h);
    for (Sprite& sprite : s.sprites) {
        sprite.x += sprite.vx * dt;
        sprite.y += sprite.vy * dt;
        if (sprite.x < 0.0f || sprite.x > static_cast<float>(w)) sprite.vx = -sprite.vx;
        if (sprite.y < 0.0f || sprite.y > static_cast<float>(h)) sprite.vy = -sprite.vy;
    }
    // The score changes every frame, as a run's distance does; the others now and then.
    s.labels[0].Set(s.renderer, s.font, std::to_string(s.frames * 3), 20, 20);
    s.labels[1].Set(s.renderer, s.font, "BEST " + std::to_string(s.frames / 120 * 100), 20, 70);
    s.labels[2].Set(s.renderer, s.font, std::to_string(s.frames / 30), w - 120, 20);
    s.labels[3].Set(s.renderer, s.font, "Tap to jump", w / 2 - 90, h - 60);

    SDL_SetRenderDrawColor(s.renderer, 90, 170, 230, 255);
    SDL_RenderClear(s.renderer);
    for (const Sprite& sprite : s.sprites) {
        const auto size = static_cast<float>(kSizes[sprite.texture]);
        const SDL_FRect rect{sprite.x - size * 0.5f, sprite.y - size * 0.5f, size, size};
        SDL_RenderCopyF(s.renderer, s.textures[static_cast<size_t>(sprite.texture)], nullptr, &rect);
    }
    for (const Label& label : s.labels)
        if (label.texture) SDL_RenderCopy(s.renderer, label.texture, nullptr, &label.rect);
    SDL_RenderPresent(s.renderer);
    ++s.frames;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE double reference_frames() {
    return static_cast<double>(g_scene.frames);
}

int main() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "error: SDL: %s\n", SDL_GetError());
        return 1;
    }
    // The canvas's box comes from the page's style sheet; the pixels behind it follow the ratio.
    double cssWidth = 0;
    double cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    SDL_Window* window =
        SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (!window) {
        std::fprintf(stderr, "error: SDL: %s\n", SDL_GetError());
        return 1;
    }
    // SDL sizes the canvas's box to its pixels; the box stays the page's.
    emscripten_set_element_css_size(kCanvas, cssWidth, cssHeight);
    Scene& s = g_scene;
    s.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    s.font = TTF_OpenFont(kFont, 32);
    if (!s.renderer || !s.font) {
        std::fprintf(stderr, "error: %s\n", s.renderer ? TTF_GetError() : SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s.renderer, &info);
    std::printf("renderer: %s, %dx%d pixels for a %gx%g box\n", info.name, width, height, cssWidth,
                cssHeight);

    for (int i = 0; i < 4; ++i) {
        s.textures.push_back(MakeSprite(s.renderer, kSizes[i], static_cast<Uint8>(80 + 50 * i),
                                        static_cast<Uint8>(220 - 40 * i), static_cast<Uint8>(120 + 30 * i)));
    }
    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    s.sprites.resize(200);
    for (size_t i = 0; i < s.sprites.size(); ++i) {
        s.sprites[i] = {static_cast<int>(i % 4), unit(random) * static_cast<float>(width),
                        unit(random) * static_cast<float>(height), (unit(random) - 0.5f) * 400.0f,
                        (unit(random) - 0.5f) * 300.0f};
    }
    s.last = SDL_GetPerformanceCounter();
    // The browser's animation frames pace it, as they pace the game.
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
