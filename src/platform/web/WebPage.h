#pragma once

#include <string>

namespace engine {

class Application;

// The web page the game runs in: what the page tells the game (the canvas's box, whether it is seen and
// held sideways) and what the game asks of the page (its origin, keeping the data folder, sharing).
namespace web {

// "https://host:port" of the page: the one server the game talks to, so no request leaves the origin.
std::string PageOrigin();

// The canvas's box in CSS pixels and the device pixels per CSS pixel it is drawn at, as the page last
// reported them (0 by 0 until it has).
struct Viewport {
    int cssWidth = 0;
    int cssHeight = 0;
    double pixelRatio = 1.0;
    // The drawing buffer's size in pixels.
    int PixelWidth() const;
    int PixelHeight() const;
    bool operator==(const Viewport&) const = default;
};
Viewport CurrentViewport();

// The application the page's calls reach (page state, automation); null detaches it.
void Attach(Application* app);

// Hands a share to the browser's share sheet (text, link and, where the browser takes files, the picture).
// False where the browser has none.
bool Share(const std::string& text, const std::string& url, const std::string& picturePath);

// Tells the page that the game has ended (after its quit path).
void Ended();

}  // namespace web
}  // namespace engine
