#include "RendererProbe.hpp"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include "WindowPresenter.hpp"

namespace pixelmoor {

namespace {

constexpr int kAnswerTimeoutMs = 5000;

// The child's whole life: one hidden OpenGL window, one look at its renderer name.
[[noreturn]] void answer(int fd) {
    char kind = 'n';
    // The probe itself need not start a thread per core.
    setenv("LP_NUM_THREADS", "0", 1);
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned kGlRenderer = 0x1F01;
        const auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = context != nullptr && glGetString != nullptr ? glGetString(kGlRenderer) : nullptr;
        if (name != nullptr) kind = isSoftwareRasteriser(reinterpret_cast<const char*>(name)) ? 's' : 'h';
    }
    (void)!write(fd, &kind, 1);
    // No exit handlers and no flushing of the parent's buffers in the copy.
    _exit(0);
}

bool waylandReachable() {
    const char* socket = std::getenv("WAYLAND_SOCKET");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (socket != nullptr && socket[0] != '\0') || (display != nullptr && display[0] == '/') ||
           (runtime != nullptr && runtime[0] == '/');
}

void ignoreLog(const char*, va_list) {}

}  // namespace

void quietUnreachableWayland() {
    if (waylandReachable()) return;
    // SDL links the library or opens it later by this name; either way the same copy.
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY);
    if (library == nullptr) return;
    using SetHandler = void (*)(void (*)(const char*, va_list));
    if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "wl_log_set_handler_client"))) set(ignoreLog);
}

OpenGlKind probeOpenGl() {
    int fds[2];
    if (pipe(fds) != 0) return OpenGlKind::none;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        answer(fds[1]);
    }
    close(fds[1]);
    char kind = 'n';
    if (child > 0) {
        pollfd wait{fds[0], POLLIN, 0};
        int ready = 0;
        do ready = poll(&wait, 1, kAnswerTimeoutMs);
        while (ready < 0 && errno == EINTR);
        if (ready <= 0 || read(fds[0], &kind, 1) != 1) {
            kind = 'n';
            kill(child, SIGKILL);
        }
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    close(fds[0]);
    switch (kind) {
    case 'h': return OpenGlKind::hardware;
    case 's': return OpenGlKind::software;
    default: return OpenGlKind::none;
    }
}

}  // namespace pixelmoor
