/*
 * Decides which kind of SDL renderer the window gets and words the reason for the log. An explicit
 * option wins, then a set SDL_RENDER_DRIVER, and only then the GL renderer's name. NeedsGlProbe
 * tells the caller whether that name matters, and its condition has to match the order in
 * ChooseRenderer.
 */
#include "platform/app/RendererChoice.h"

#include <algorithm>
#include <cctype>

namespace engine {

std::optional<RendererOption> ParseRendererOption(std::string_view text) {
    if (text == "auto") return RendererOption::Auto;
    if (text == "software") return RendererOption::Software;
    if (text == "accelerated") return RendererOption::Accelerated;
    return std::nullopt;
}

bool IsSoftwareRasteriser(std::string_view glRenderer) {
    std::string lower(glRenderer);
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
    // which a plain char above 127 can give.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The names are looked for anywhere in the lowered text, so "LLVMpipe (256 bits)" matches.
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

bool NeedsGlProbe(RendererOption option, bool renderDriverSet) {
    return option == RendererOption::Auto && !renderDriverSet;
}

RendererChoice ChooseRenderer(RendererOption option, bool renderDriverSet, std::string_view glRenderer) {
    using Kind = RendererChoice::Kind;
    switch (option) {
        case RendererOption::Software:
            return {Kind::Software, "--renderer software"};
        case RendererOption::Accelerated:
            return {Kind::Accelerated, "--renderer accelerated"};
        case RendererOption::Auto:
            break;
    }
    // This comes before the check for an empty name: with a driver set no probe is needed, and the
    // empty name would otherwise choose Accelerated.
    if (renderDriverSet) return {Kind::SdlDefault, "SDL_RENDER_DRIVER is set"};
    if (glRenderer.empty()) return {Kind::Accelerated, "no GL renderer to probe"};
    const std::string name(glRenderer);
    if (IsSoftwareRasteriser(glRenderer))
        return {Kind::Software, "GL is " + name + ", a software rasteriser"};
    return {Kind::Accelerated, "GL is " + name};
}

std::string DescribeRendererChoice(const RendererChoice& choice, std::string_view sdlDriver) {
    const char* kind = choice.kind == RendererChoice::Kind::Software      ? "software"
                       : choice.kind == RendererChoice::Kind::Accelerated ? "accelerated"
                                                                          : "SDL's default";
    return std::string("renderer: ") + kind + " (" + choice.reason + "; SDL driver " +
           std::string(sdlDriver) + ")";
}

}  // namespace engine
