// The show in a web page (Emscripten's html5.h): the canvas and its WebGL2 context, the
// Escape key, and messages to the console and the page.
//
// It holds the canvas selector, the context handle and whether Escape was pressed, in a
// file-local record; DemoWindow gets nothing of it. It sets the canvas's drawing size to
// the configured size once and leaves the scaling to the page's CSS, so the targets keep
// one fixed size as on the desktops. It owns neither the frame body nor the clock nor the
// exit codes: main_web.cpp drives show.cpp from the page.
//
// LIMITATIONS
// - No modal prompt: platform_ask_yes_no answers No; the page's "Full screen" choice,
//   given with the Play click, stands for it.
// - Full screen and sound only after a user gesture (the Play click); full screen is the
//   browser's, with no display-mode change.
// - No process exit code: the page shows a failure's message instead.
// - The WebGL context can be lost (a GPU reset, memory pressure) and given back by the
//   browser; platform_web.h tells the frame loop, which makes the GL objects again.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>

#include "direction/configured_size.h"
#include "gl/gl.h"
#include "host/platform.h"
#include "host/platform_web.h"

namespace {

struct WebWindow {
    const char* canvas = "#canvas";
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    bool escape_pressed = false;
    WebPicture picture = WebPicture::drawing;
};

WebWindow web_window;

EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* event, void*) {
    if (std::strcmp(event->key, "Escape") != 0) return EM_FALSE;
    web_window.escape_pressed = true;
    return EM_TRUE;
}

EM_JS(void, page_picture_lost, (int lost), {
    if (Module.vantorelPictureLost) Module.vantorelPictureLost(lost !== 0);
});

// The browser may give the context back only when the loss's default is prevented, which
// returning EM_TRUE does.
EM_BOOL on_context_lost(int, const void*, void*) {
    web_window.picture = WebPicture::lost;
    page_picture_lost(1);
    return EM_TRUE;
}

EM_BOOL on_context_restored(int, const void*, void*) {
    web_window.picture = WebPicture::restored;
    return EM_TRUE;
}

// Emscripten's tables of GL objects (name -> WebGL object) still hold those of the lost
// context, which the restored one no longer knows: they are dropped, so that nothing of
// them stays behind and only what is made again is counted.
EM_JS(void, forget_gl_objects, (), {
    for (const table of [GL.programs, GL.shaders, GL.textures, GL.framebuffers, GL.renderbuffers,
                         GL.buffers, GL.vaos, GL.queries])
        table.fill(null);
});

EM_JS(void, page_message, (const char* caption, const char* text), {
    if (Module.vantorelMessage) Module.vantorelMessage(UTF8ToString(caption), UTF8ToString(text));
});

// A canvas keeps its one context for good: a context made on it again would be the old one,
// with the old objects and state. Closing the window therefore gives up the context and
// puts a fresh copy of the canvas element in its place, as a desktop closes its window.
EM_JS(void, replace_canvas, (const char* selector), {
    const old = document.querySelector(UTF8ToString(selector));
    if (!old) return;
    if (GLctx) {
        const lose = GLctx.getExtension("WEBGL_lose_context");
        if (lose) lose.loseContext();
    }
    old.replaceWith(old.cloneNode(false));
});

}  // namespace

EM_JS(int, page_hidden, (), { return document.hidden ? 1 : 0; });

WebPicture web_picture() {
    if (web_window.picture == WebPicture::drawing && page_hidden()) return WebPicture::hidden;
    return web_window.picture;
}

void web_picture_rebuilt() {
    forget_gl_objects();
    web_window.picture = WebPicture::drawing;
    page_picture_lost(0);
}

void* platform_instance() { return nullptr; }

void platform_catch_quit_signals() {}

bool platform_ask_yes_no(const char*, const char*) { return false; }

void platform_message(void*, const char* text, const char* caption, MessageIcon) {
    std::fprintf(stderr, "vantorel: %s: %s\n", caption, text);
    page_message(caption, text);
}

// The page handles its own events; only Escape reaches the show.
PlatformEvents platform_events;

bool platform_drain_messages() { return web_window.escape_pressed; }

void platform_set_title(const char* title) { emscripten_set_window_title(title); }

void platform_drawable_size(int* width, int* height) {
    *width = configured_size.width;
    *height = configured_size.height;
}

// The browser presents the canvas when the animation-frame callback returns.
void platform_present() {}

// Browsers do not tell the display's rate.
double platform_display_interval_ms() { return 1000. / 60.; }

void* platform_gl_lookup(const char* name) { return emscripten_webgl_get_proc_address(name); }

int window_init(DemoWindow* w) {
    web_window.escape_pressed = false;
    if (emscripten_set_canvas_element_size(web_window.canvas, configured_size.width,
                                           configured_size.height) != EMSCRIPTEN_RESULT_SUCCESS)
        return 0;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // One opaque colour buffer, drawn once a frame as on the desktops: no alpha, no
    // multisampling, no depth or stencil of the page's own.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    web_window.context = emscripten_webgl_create_context(web_window.canvas, &attributes);
    if (web_window.context <= 0) return 0;
    w->gl_context = reinterpret_cast<void*>(static_cast<intptr_t>(web_window.context));
    if (emscripten_webgl_make_context_current(web_window.context) != EMSCRIPTEN_RESULT_SUCCESS)
        return 0;
    glViewport(0, 0, configured_size.width, configured_size.height);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key_down);
    web_window.picture = WebPicture::drawing;
    emscripten_set_webglcontextlost_callback(web_window.canvas, nullptr, EM_FALSE, on_context_lost);
    emscripten_set_webglcontextrestored_callback(web_window.canvas, nullptr, EM_FALSE, on_context_restored);
    return 1;
}

void window_close(DemoWindow* w) {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    if (web_window.context > 0) {
        replace_canvas(web_window.canvas);
        emscripten_webgl_destroy_context(web_window.context);
    }
    web_window.context = 0;
    w->gl_context = nullptr;
}
