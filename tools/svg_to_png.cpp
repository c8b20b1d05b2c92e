// Renders an SVG drawing to a PNG file at its own size, or at the size given: how the content server's
// banners are made from their sources (content/banners/src/*.svg).
//   pimoly-svg-to-png IN.svg OUT.png [WIDTH HEIGHT]
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s IN.svg OUT.png [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    const int width = argc == 5 ? std::atoi(argv[3]) : 0;
    const int height = argc == 5 ? std::atoi(argv[4]) : 0;
    if (argc == 5 && (width <= 0 || height <= 0)) {
        std::fprintf(stderr, "%s: the size must be two positive numbers\n", argv[0]);
        return 2;
    }
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    if (!in) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", argv[0], argv[1], SDL_GetError());
        return 1;
    }
    // 0 × 0 keeps the drawing's own width and height.
    SDL_Surface* picture = IMG_LoadSizedSVG_RW(in, width, height);
    SDL_RWclose(in);
    if (!picture) {
        std::fprintf(stderr, "%s: cannot read %s as SVG: %s\n", argv[0], argv[1], IMG_GetError());
        return 1;
    }
    const int saved = IMG_SavePNG(picture, argv[2]);
    SDL_FreeSurface(picture);
    if (saved != 0) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[2], IMG_GetError());
        return 1;
    }
    return 0;
}
