// How the live window shows its picture: which renderers are replaced by the window's
// framebuffer, where the 800 x 600 picture stands in a window of any size, and a frame
// shown through the framebuffer of a window of SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "platform/driver.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

using plat::Box;
using plat::PresentPath;
using plat::RendererDescription;

struct PathCase {
  const char* what;
  RendererDescription renderer;
  PresentPath path;
};

class PresentPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PresentPathTest, ChosenFromWhatTheRendererIs) {
  EXPECT_EQ(plat::choose_present_path(GetParam().renderer), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, PresentPathTest,
    ::testing::Values(
        PathCase{"llvmpipe", {"opengl", false, "llvmpipe (LLVM 15.0.6, 256 bits)"}, PresentPath::WindowSurface},
        PathCase{"llvmpipe_gles", {"opengles2", false, "llvmpipe (LLVM 19.1.7, 256 bits)"}, PresentPath::WindowSurface},
        PathCase{"zink_on_lavapipe", {"opengl", false, "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))"}, PresentPath::WindowSurface},
        PathCase{"softpipe", {"opengl", false, "softpipe"}, PresentPath::WindowSurface},
        PathCase{"openswr", {"opengl", false, "SWR (LLVM 12.0.1, 256 bits)"}, PresentPath::WindowSurface},
        PathCase{"classic_swrast", {"opengl", false, "Software Rasterizer"}, PresentPath::WindowSurface},
        PathCase{"sdl_software", {"software", true, ""}, PresentPath::WindowSurface},
        PathCase{"amd", {"opengl", false, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"}, PresentPath::Renderer},
        PathCase{"intel", {"opengl", false, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, PresentPath::Renderer},
        PathCase{"nvidia", {"opengl", false, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2"}, PresentPath::Renderer},
        PathCase{"virgl", {"opengl", false, "virgl (AMD Radeon RX 580)"}, PresentPath::Renderer},
        PathCase{"gl_unreadable", {"opengl", false, ""}, PresentPath::Renderer},
        // Only an OpenGL renderer's GL_RENDERER text is asked; another renderer stays.
        PathCase{"other_renderer", {"vulkan", false, "llvmpipe"}, PresentPath::Renderer}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.what); });

struct BoxCase {
  int w, h;
  Box box;
};

class LetterboxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(LetterboxTest, LargestCentredFourByThree) {
  const Box b = plat::letterbox(GetParam().w, GetParam().h);
  const Box want = GetParam().box;
  EXPECT_EQ(b.x, want.x);
  EXPECT_EQ(b.y, want.y);
  EXPECT_EQ(b.w, want.w);
  EXPECT_EQ(b.h, want.h);
}

// The boxes SDL's renderer gives the same window with an 800 x 600 logical size.
INSTANTIATE_TEST_SUITE_P(
    Windows, LetterboxTest,
    ::testing::Values(BoxCase{800, 600, {0, 0, 800, 600}}, BoxCase{1024, 768, {0, 0, 1024, 768}},
                      BoxCase{1280, 1024, {0, 32, 1280, 960}}, BoxCase{1920, 1080, {240, 0, 1440, 1080}},
                      BoxCase{1366, 768, {171, 0, 1024, 768}}, BoxCase{1280, 800, {107, 0, 1066, 800}},
                      BoxCase{3840, 2160, {480, 0, 2880, 2160}}, BoxCase{1080, 1920, {0, 555, 1080, 810}},
                      BoxCase{640, 480, {0, 0, 640, 480}}, BoxCase{1, 1, {0, 0, 1, 0}},
                      BoxCase{0, 0, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<BoxCase>& info) {
      return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
    });

// The live driver on SDL's dummy video driver, whose renderer is SDL's software one: the
// picture goes to the window's framebuffer, stretched to the window (1024 x 768, no bars).
void framebuffer_entry() {
  if (!init_graphics() || !init_audio() || !open_fullscreen(800, 600, 32, "Morvask 1.0.1")) std::_Exit(3);
  SDL_Window* window = SDL_GetWindowFromID(1);
  if (!window || SDL_GetRenderer(window)) std::_Exit(4);   // no renderer on the window
  uint32_t* px = plat::back_buffer();
  for (int y = 0; y < plat::kScreenH; ++y)
    for (int x = 0; x < plat::kScreenW; ++x) px[y * plat::kScreenW + x] = x < 400 ? 0xFF0000 : 0x0000FF;
  present_frame();
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s || s->w != 1024 || s->h != 768) std::_Exit(5);
  // Red or blue within the scaling's 2 levels.
  auto is = [&](int x, int y, int red, int blue) {
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x], s->format, &r, &g, &b);
    return std::abs(r - red) <= 2 && g <= 2 && std::abs(b - blue) <= 2;
  };
  // Red to the left of the middle, blue to the right, out to the window's edges.
  const bool right = is(0, 0, 255, 0) && is(500, 384, 255, 0) && is(524, 384, 0, 255) && is(1023, 767, 0, 255);
  std::_Exit(right ? 0 : 6);
}

TEST(PresentTest, FrameReachesTheWindowFramebufferScaled) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EXIT(driver::run_live(framebuffer_entry), ::testing::ExitedWithCode(0), "");
}

}  // namespace
