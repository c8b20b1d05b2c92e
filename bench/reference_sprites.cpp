// The yardstick for the window benchmark: the least an SDL2 program does to draw what a frame of a run
// draws, 200 alpha-blended sprites and 4 text labels, in a window of the same size with the same renderer
// and the same frame pacing as the game. Prints the same "stats:" line as the game at exit.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/ProcessStats.h"

namespace {

// ParseArgs overwrites only the fields whose options are given; the rest keep these defaults.
struct Options {
    int width = 1136;
    int height = 640;
    bool software = true;
    bool scaled = false;  // sprites drawn at 1.5x with bilinear filtering instead of at their own size
    long long frames = 600;
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that needs a value but stands last matches no branch that requires one and
        // falls to the final else, so a trailing "--frames" is refused like an unknown option.
        const bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue) {
            // The increment consumes the value, so the loop does not read it as an option. Both
            // numbers must be found: "800x600" gives 2, "800" gives 1 and is refused.
            if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2) return false;
        } else if (arg == "--renderer" && hasValue) {
            const std::string_view v = argv[++i];
            if (v != "software" && v != "accelerated") return false;
            o.software = v == "software";
        } else if (arg == "--frames" && hasValue) {
            const std::string_view v = argv[++i];
            // Text that does not start with a number, or a number too large for the type, sets an
            // error code; 0 and negative counts are refused by the second test.
            if (std::from_chars(v.data(), v.data() + v.size(), o.frames).ec != std::errc() || o.frames < 1)
                return false;
        } else if (arg == "--font" && hasValue) {
            o.font = argv[++i];
        } else if (arg == "--scaled") {
            o.scaled = true;
        } else {
            return false;
        }
    }
    return true;
}

// A soft-edged disc with a lighter core: every pixel blends, as the game's anti-aliased art does at its
// edges.
SDL_Texture* MakeSprite(SDL_Renderer* renderer, int size, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    const float half = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Adding 0.5 measures from the pixel's centre, which keeps the disc symmetric: at size
            // 48, x = 0 gives -0.979 and x = 47 gives 0.979.
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Up to d = 0.75 the clamp holds at 1 and alpha is 0.9, stored as 229, so even the
            // core is not opaque. From there it falls to 0 at d = 1; the corners beyond are fully
            // transparent.
            const float alpha = std::clamp((1.0f - d) * 4.0f, 0.0f, 1.0f) * 0.9f;
            // Runs from 1 at the centre to 0.5 at the rim. In the corners d stays below 1.415, so
            // the factor stays positive and the casts to unsigned below are valid.
            const float light = 1.0f - 0.5f * d;
            const auto a = static_cast<Uint32>(alpha * 255.0f);
            const auto rr = static_cast<Uint32>(static_cast<float>(r) * light);
            const auto gg = static_cast<Uint32>(static_cast<float>(g) * light);
            const auto bb = static_cast<Uint32>(static_cast<float>(b) * light);
            // The pitch is in bytes and may include row padding, so it is divided by the 4 bytes
            // of a pixel instead of using the width.
            pixels[y * surface->pitch / 4 + x] = (a << 24) | (rr << 16) | (gg << 8) | bb;
        }
    }
    // The texture holds its own copy of the pixels, so the surface can go at once. The caller owns
    // the texture, which is null on failure.
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

// Keeps the texture of its latest text, so that text is rendered again only when it changes. There
// is no destructor: main destroys the textures itself, while the renderer still exists.
struct Label {
    SDL_Texture* texture = nullptr;
    SDL_Rect rect{};
    std::string text;

    void Set(SDL_Renderer* renderer, TTF_Font* font, const std::string& value, int x, int y) {
        // The texture is tested as well, so a label whose rendering failed is tried again on the
        // next call even with the same text.
        if (value == text && texture) return;
        text = value;
        if (texture) SDL_DestroyTexture(texture);
        // Cleared before rendering, so that a failure leaves null and not a destroyed texture; the
        // drawing loop and the cleanup both test for null.
        texture = nullptr;
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) return;
        texture = SDL_CreateTextureFromSurface(renderer, surface);
        rect = {x, y, surface->w, surface->h};
        SDL_FreeSurface(surface);
    }
};

// The texture number indexes both the textures and their sizes in main. The position is the
// sprite's centre, and the velocity is in pixels a second.
struct Sprite {
    int texture;
    float x, y, vx, vy;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArgs(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: pimoly_reference_sprites [--size WxH] [--renderer software|accelerated] "
                     "[--frames N] [--scaled] [--font FILE.ttf]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "error: SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height, SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    // Keeps SDL from putting the software renderer's window surface on screen through the GPU,
    // which would make the comparison uneven. It must be set before the renderer is created.
    if (options.software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The bitwise or binds tighter than the conditional, so vsync is requested only with the
    // accelerated renderer; the software one is paced by the delay at the end of the loop.
    SDL_Renderer* renderer = SDL_CreateRenderer(
        window, -1,
        options.software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    TTF_Font* font = TTF_OpenFont(options.font.c_str(), 32);
    if (!renderer || !font) {
        std::fprintf(stderr, "error: %s\n", renderer ? TTF_GetError() : SDL_GetError());
        return 1;
    }
    // SDL reads this hint when a texture is created, so it has to come before the sprites are
    // made.
    if (options.scaled) SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::fprintf(stderr, "renderer: %s (SDL driver %s)\n", options.software ? "software" : "accelerated",
                 info.name);

    const int sizes[] = {48, 64, 96, 128};
    std::vector<SDL_Texture*> textures;
    for (int i = 0; i < 4; ++i) {
        // The colours stay within a byte: the first sprite gets 80, 220, 120 and the last 230,
        // 100, 210.
        textures.push_back(MakeSprite(renderer, sizes[i], static_cast<Uint8>(80 + 50 * i),
                                      static_cast<Uint8>(220 - 40 * i), static_cast<Uint8>(120 + 30 * i)));
    }
    // A fixed seed gives the same start on every run, so that two runs can be compared.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Sprite> sprites(200);
    for (size_t i = 0; i < sprites.size(); ++i) {
        // Fifty sprites of each size. Velocities lie within 200 pixels a second either way across
        // and 150 up or down; the braces evaluate in order, so x, y, vx and vy take successive
        // random numbers.
        sprites[i] = {static_cast<int>(i % 4), unit(random) * static_cast<float>(options.width),
                      unit(random) * static_cast<float>(options.height), (unit(random) - 0.5f) * 400.0f,
                      (unit(random) - 0.5f) * 300.0f};
    }
    Label labels[4];

    engine::process::FrameStats stats;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    bool quit = false;
    while (!quit && stats.markedFrames() < options.frames) {
        for (SDL_Event e; SDL_PollEvent(&e);)
            if (e.type == SDL_QUIT) quit = true;
        const Uint64 now = SDL_GetPerformanceCounter();
        const float dt = static_cast<float>(static_cast<double>(now - last) / frequency);
        last = now;
        int w = 0;
        int h = 0;
        // Read every frame because the window can be resized; the bounces and the label positions
        // use the current size.
        SDL_GetRendererOutputSize(renderer, &w, &h);
        for (Sprite& s : sprites) {
            s.x += s.vx * dt;
            s.y += s.vy * dt;
            if (s.x < 0.0f || s.x > static_cast<float>(w)) s.vx = -s.vx;
            if (s.y < 0.0f || s.y > static_cast<float>(h)) s.vy = -s.vy;
        }
        // The score changes every frame, as a run's distance does; the others now and then.
        labels[0].Set(renderer, font, std::to_string(stats.frames() * 3), 20, 20);
        // Integer division comes first, so the text changes in steps: 119 frames give 0 and 120
        // give 100. The next label likewise changes once every 30 frames.
        labels[1].Set(renderer, font, "BEST " + std::to_string(stats.frames() / 120 * 100), 20, 70);
        labels[2].Set(renderer, font, std::to_string(stats.frames() / 30), w - 120, 20);
        labels[3].Set(renderer, font, "Tap to jump", w / 2 - 90, h - 60);

        SDL_SetRenderDrawColor(renderer, 90, 170, 230, 255);
        SDL_RenderClear(renderer);
        const float scale = options.scaled ? 1.5f : 1.0f;
        for (const Sprite& s : sprites) {
            const float size = static_cast<float>(sizes[s.texture]) * scale;
            // The rectangle is centred on the position: a 128 pixel sprite at 1.5x is 192 wide and
            // starts 96 to the left of x.
            const SDL_FRect rect{s.x - size * 0.5f, s.y - size * 0.5f, size, size};
            SDL_RenderCopyF(renderer, textures[static_cast<size_t>(s.texture)], nullptr, &rect);
        }
        for (const Label& label : labels)
            if (label.texture) SDL_RenderCopy(renderer, label.texture, nullptr, &label.rect);
        SDL_RenderPresent(renderer);
        // Skipped until a frame has been presented. The loop's limit is on marked frames, not on
        // passes through the loop.
        if (stats.frames() > 0) stats.Mark();
        stats.FramePresented();
        // The game's pacing: 60 frames a second when vsync does not hold it there.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        // The time spent includes presenting, so a wait for vsync shortens this delay or removes
        // it. The cast drops the fraction: after 6 ms of work, 10.67 ms are left and 10 are asked
        // for.
        if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
    }
    std::fprintf(stderr, "%s\n", stats.Line().c_str());
    for (Label& label : labels)
        if (label.texture) SDL_DestroyTexture(label.texture);
    // Textures go before their renderer, because destroying the renderer frees those that remain
    // and would leave these pointers dangling.
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
