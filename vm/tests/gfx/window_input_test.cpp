// The window's input: keys typed into it reach the keyboard queue as BIOS
// keys, and its mouse moves and buttons reach the mouse driver, scaled from
// window pixels to the mode's coordinates. SDL's "dummy" video driver gives
// a window without a display; the events are pushed as SDL would deliver them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "machine.h"
#include "window.h"

namespace dosvm {
namespace {

class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string why = windowOpen();
    if (!why.empty()) GTEST_SKIP() << "no SDL window: " << why;
    windowWait(m, 0);  // the first frame sets the window's size: 640x400 for the text screen
  }
  void TearDown() override { windowClose(); }

  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", t);
    push(e);
  }
  void key(SDL_Keycode k, uint16_t mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    push(e);
  }
  void mouse(Uint32 type, int x, int y, Uint8 button = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) e.motion.x = x, e.motion.y = y;
    else e.button.x = x, e.button.y = y, e.button.button = button;
    push(e);
  }
  void deliver() {
    for (int i = 0; i < 20; i++) windowWait(m, 0);
  }

  Session s;
  Machine m{s, "", {}};
};

TEST_F(WindowInput, KeysBecomeBiosKeys) {
  text("aZ1");
  key(SDLK_RETURN);
  key(SDLK_UP);
  key(SDLK_F1);
  key(SDLK_ESCAPE);
  key(SDLK_c, KMOD_LCTRL);
  key(SDLK_a);  // a letter key without text: its character comes as text input
  deliver();
  std::deque<uint16_t> want = {0x1E61, 0x2C5A, 0x0231, 0x1C0D, 0x4800, 0x3B00, 0x011B, 0x2E03};
  EXPECT_EQ(s.keys, want);
}

TEST_F(WindowInput, MouseFollowsTheWindowInModeCoordinates) {
  // Text screen: 640x400 window pixels are the driver's 640x200 grid.
  mouse(SDL_MOUSEMOTION, 100, 300);
  deliver();
  EXPECT_EQ(m.mouse.x, 100);
  EXPECT_EQ(m.mouse.y, 150);
  mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT);
  mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT);
  deliver();
  EXPECT_EQ(m.mouse.buttons, 3);
  EXPECT_EQ(m.mouse.x, 10);
  EXPECT_EQ(m.mouse.y, 10);
  mouse(SDL_MOUSEBUTTONUP, 10, 20, SDL_BUTTON_LEFT);
  deliver();
  EXPECT_EQ(m.mouse.buttons, 2);
  // A range the program set limits the position.
  m.mouse.maxX = 50;
  mouse(SDL_MOUSEMOTION, 600, 0);
  deliver();
  EXPECT_EQ(m.mouse.x, 50);
}

TEST_F(WindowInput, ClosingTheWindowEndsTheProgram) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  push(e);
  deliver();
  EXPECT_EQ(m.stop, StopKind::Exit);
  EXPECT_FALSE(windowIsOpen());
}

}  // namespace
}  // namespace dosvm
