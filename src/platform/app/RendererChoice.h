#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Which SDL renderer the window draws with.
enum class RendererOption { Auto, Software, Accelerated };

std::optional<RendererOption> ParseRendererOption(std::string_view text);

struct RendererChoice {
    enum class Kind {
        Software,     // SDL's software renderer, the window's framebuffer written without GL
        Accelerated,  // SDL's first accelerated renderer
        SdlDefault,   // whatever SDL picks (SDL_RENDER_DRIVER names it)
    };
    Kind kind = Kind::Accelerated;
    std::string reason;
};

// A GL on a software rasteriser draws sprites several times slower than SDL's own software renderer,
// and costs more memory; a real GL driver is the faster of the two.
bool IsSoftwareRasteriser(std::string_view glRenderer);

// Only an automatic choice with no SDL_RENDER_DRIVER needs to know the GL renderer.
bool NeedsGlProbe(RendererOption option, bool renderDriverSet);

// glRenderer is GL_RENDERER of a probe context; empty when there is no GL or it was not probed.
RendererChoice ChooseRenderer(RendererOption option, bool renderDriverSet, std::string_view glRenderer);

// The log line, with the SDL driver made: "renderer: software (GL is llvmpipe ..., a software rasteriser;
// SDL driver software)".
std::string DescribeRendererChoice(const RendererChoice& choice, std::string_view sdlDriver);

}  // namespace engine
