#include "platform/web/WebPage.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/World.h"
#include "platform/app/Application.h"
#include "platform/automation/ScriptRunner.h"

namespace engine::web {

namespace {

Application* g_app = nullptr;
Viewport g_viewport;
bool g_visible = true;
bool g_landscape = true;

EM_JS(char*, pimoly_page_origin, (), { return stringToNewUTF8(location.origin); });

EM_JS(void, pimoly_persist_data, (), {
    if (Module.pimolyPersistData) Module.pimolyPersistData();
});

EM_JS(int, pimoly_page_share, (const char* text, const char* url, const unsigned char* picture, int length), {
    if (!Module.pimolyShare) return 0;
    const image = length > 0 ? HEAPU8.slice(picture, picture + length) : null;
    return Module.pimolyShare({text : UTF8ToString(text), url : UTF8ToString(url), image : image}) ? 1 : 0;
});

EM_JS(void, pimoly_page_ended, (), {
    if (Module.pimolyEnded) Module.pimolyEnded();
});

void ApplyPageState() {
    // Hidden or held upright, the game is away as a phone app sent to the background: paused and saved.
    if (g_app) g_app->SetFocus(g_visible && g_landscape);
}

}  // namespace

int Viewport::PixelWidth() const {
    return std::max(1, static_cast<int>(std::lround(cssWidth * pixelRatio)));
}

int Viewport::PixelHeight() const {
    return std::max(1, static_cast<int>(std::lround(cssHeight * pixelRatio)));
}

std::string PageOrigin() {
    char* origin = pimoly_page_origin();
    std::string text = origin ? origin : "";
    std::free(origin);
    return text;
}

Viewport CurrentViewport() {
    return g_viewport;
}

void Attach(Application* app) {
    g_app = app;
    if (app) ApplyPageState();
}

}  // namespace engine::web

namespace engine {

void KeepDataFolder() {
    web::pimoly_persist_data();
}

}  // namespace engine

namespace engine::web {

bool Share(const std::string& text, const std::string& url, const std::string& picturePath) {
    std::string picture;
    if (!picturePath.empty()) {
        std::ifstream in(picturePath, std::ios::binary);
        if (in) picture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return pimoly_page_share(text.c_str(), url.c_str(),
                             reinterpret_cast<const unsigned char*>(picture.data()),
                             static_cast<int>(picture.size())) != 0;
}

void Ended() {
    pimoly_page_ended();
}

}  // namespace engine::web

// What the page calls.
extern "C" {

// The canvas's box changed: its CSS size and the pixel ratio to draw it at (the page caps it).
EMSCRIPTEN_KEEPALIVE void pimoly_viewport(int cssWidth, int cssHeight, double pixelRatio) {
    using engine::web::g_viewport;
    g_viewport.cssWidth = std::max(cssWidth, 0);
    g_viewport.cssHeight = std::max(cssHeight, 0);
    g_viewport.pixelRatio = std::isfinite(pixelRatio) ? std::clamp(pixelRatio, 0.25, 4.0) : 1.0;
}

// The page became visible or hidden, or was turned.
EMSCRIPTEN_KEEPALIVE void pimoly_page_state(int visible, int landscape) {
    engine::web::g_visible = visible != 0;
    engine::web::g_landscape = landscape != 0;
    engine::web::ApplyPageState();
}

// One automation command line, as a headless script would run it: a JSON text with "ok", the lines it
// printed and the error. The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* pimoly_command(const char* line) {
    static std::string answer;
    nlohmann::json result{{"ok", false}, {"lines", nlohmann::json::array()}, {"error", ""}};
    if (!engine::web::g_app) {
        result["error"] = "the game is not running";
    } else {
        std::ostringstream out;
        std::ostringstream err;
        engine::ScriptRunner runner(*engine::web::g_app, out, err);
        std::string error;
        const bool ok = runner.Execute(line ? line : "", &error);
        std::istringstream printed(out.str());
        for (std::string text; std::getline(printed, text);) result["lines"].push_back(text);
        result["ok"] = ok;
        result["error"] = error;
        if (runner.quitRequested()) engine::web::g_app->world().RequestQuit();
    }
    answer = result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return answer.c_str();
}
}
