// A picture of the last passes read back for a tool, top row first.
#include "direction/targets.h"

#include <algorithm>

#include "direction/frame_scale.h"
#include "gl/gl_entry_points.h"

std::vector<unsigned char> read_target(Target target, int channels, int* width, int* height, float scale) {
    const RenderTargets& r = render_targets;
    const DrawnSizes drawn = drawn_sizes(r.width, r.height, scale);
    // The default for targets other than scene and glow: the whole frame, whatever the scale.
    GLuint framebuffer = r.frame_framebuffer;
    *width = r.width;
    *height = r.height;
    if (target == Target::scene) {
        framebuffer = r.scene_framebuffer;
        *width = drawn.width;
        *height = drawn.height;
    }
    if (target == Target::glow) {
        framebuffer = r.glow_framebuffer;
        *width = drawn.glow_width;
        *height = drawn.glow_height;
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Framebuffer 0 is the window's and has no colour attachments, so its back buffer is read.
    glReadBuffer(framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    // With GL's default alignment of 4, a 5-pixel RGB row would take 16 bytes instead of 15, and
    // the read would overrun bottom_up.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const size_t stride = static_cast<size_t>(*width) * static_cast<size_t>(channels);
    std::vector<unsigned char> bottom_up(stride * static_cast<size_t>(*height));
    // Matches stride only when channels is 3 or 4.
    glReadPixels(0, 0, *width, *height, channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
    std::vector<unsigned char> top_down(bottom_up.size());
    // GL's first row is the bottom one: at height 4, row 0 of the result comes from row 3.
    for (int y = 0; y < *height; ++y)
        std::copy_n(bottom_up.data() + stride * static_cast<size_t>(*height - 1 - y), stride,
                    top_down.data() + stride * static_cast<size_t>(y));
    return top_down;
}
