/*
 * Finds out the name of the GL renderer without loading a GL driver into the main process. Start
 * forks a child that opens a hidden window, reads the name and sends it through a pipe; Result
 * reads that pipe to its end and then collects the child. A name counts only if the pipe ended in
 * time and the child exited with 0. GlRendererMemo keeps a name between starts as two lines in a
 * file, the display key and the name.
 */
#include "platform/app/GlRendererProbe.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/FileWrite.h"

namespace engine {

namespace {

// GL_RENDERER of a throwaway context on a hidden window; empty when there is no GL.
std::string ProbeGlRenderer() {
    SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                         SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return {};
    std::string name;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        using GetString = const GLubyte*(APIENTRY*)(GLenum);
        if (auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) {
            if (const GLubyte* text = getString(GL_RENDERER)) name = reinterpret_cast<const char*>(text);
        }
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return name;
}

}  // namespace

void GlRendererProbe::Start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    child_ = fork();
    if (child_ == 0) {
        close(fds[0]);
        std::string name;
        if (SDL_Init(SDL_INIT_VIDEO) == 0) name = ProbeGlRenderer();
        const ssize_t written = write(fds[1], name.data(), name.size());
        // _exit leaves at once, without running the exit handlers and static destructors the child
        // inherited from the parent.
        _exit(written == static_cast<ssize_t>(name.size()) ? 0 : 1);
    }
    // The parent has to drop its copy of the write end: read reports the end of the pipe only once
    // no process holds it open.
    close(fds[1]);
    if (child_ < 0) {
        close(fds[0]);
        return;
    }
    fd_ = fds[0];
}

std::string GlRendererProbe::Result() {
    std::string name;
    if (fd_ < 0) return name;
    constexpr int kTimeoutMs = 5000;
    pollfd p{fd_, POLLIN, 0};
    char buffer[256];
    bool answered = false;
    // The timeout covers one wait, not the whole answer, so it starts afresh after a partial read.
    while (poll(&p, 1, kTimeoutMs) > 0) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        // The end of the pipe is the child exiting, which it may not have finished yet.
        answered = n == 0;
        if (n <= 0) break;
        name.append(buffer, static_cast<size_t>(n));
    }
    close(fd_);
    fd_ = -1;
    int status = 0;
    if (!answered) {
        // A child that has not answered may be stuck in a driver, and waitpid would then block for
        // good; killing it first bounds the wait.
        kill(child_, SIGKILL);
        waitpid(child_, &status, 0);
        return {};
    }
    waitpid(child_, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? name : std::string();
}

GlRendererProbe::~GlRendererProbe() {
    if (fd_ >= 0) Result();
}

std::string GlRendererMemo::DisplayKey() {
    std::string key;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER",
                             "MESA_LOADER_DRIVER_OVERRIDE", "__GLX_VENDOR_LIBRARY_NAME"}) {
        const char* value = std::getenv(name);
        key += std::string(name) + "=" + (value ? value : "") + ";";
    }
    return key;
}

std::optional<std::string> GlRendererMemo::Recall() const {
    std::ifstream in(file_);
    std::string key;
    std::string name;
    if (!std::getline(in, key) || key != DisplayKey()) return std::nullopt;
    // A kept empty name comes back as an empty string, not null: "there was no GL" is an answer
    // too.
    if (!std::getline(in, name)) return std::nullopt;
    return name;
}

void GlRendererMemo::Keep(const std::string& glRenderer) const {
    // A line break in the name would spill into a third line, and Recall would return only the
    // part before it.
    if (glRenderer.find('\n') != std::string::npos) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ec);
    ReplaceFile(file_, DisplayKey() + "\n" + glRenderer + "\n");
}

}  // namespace engine
