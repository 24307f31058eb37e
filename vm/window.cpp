// The SDL2 window of the machine's screen.
#include "window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "library_loader.h"
#include "machine.h"
#include "png_writer.h"
#include "status_strip.h"
#include "text_render.h"
#include "vga_device.h"
#include "window_size.h"

namespace dosvm {

namespace {

// SDL2, loaded when the first window opens (library_loader.h).
#define SDL_FUNCTIONS(X)                                                                                    \
  X(SDL_Init) X(SDL_Quit) X(SDL_GetError) X(SDL_GetCurrentVideoDriver) X(SDL_CreateWindow)                  \
  X(SDL_DestroyWindow) X(SDL_GetWindowSize) X(SDL_SetWindowSize) X(SDL_SetWindowPosition)                   \
  X(SDL_SetWindowTitle) X(SDL_CreateRenderer) X(SDL_DestroyRenderer) X(SDL_GetRendererOutputSize)           \
  X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent) X(SDL_RenderReadPixels) X(SDL_CreateTexture)    \
  X(SDL_DestroyTexture) X(SDL_UpdateTexture) X(SDL_PollEvent) X(SDL_PumpEvents) X(SDL_FlushEvent)           \
  X(SDL_WaitEventTimeout) X(SDL_StartTextInput) X(SDL_ShowCursor) X(SDL_GetTicks) X(SDL_Delay) X(SDL_SetHint)    \
  X(SDL_GetWindowDisplayIndex) X(SDL_GetDisplayUsableBounds) X(SDL_GetWindowBordersSize)
SDL_FUNCTIONS(DOSVM_FUNCTION_POINTER)

// Answers "" once SDL2 is loaded, else why it cannot be (tried once).
const std::string& loadSdl() {
  static const std::string why = openLibrary("libSDL2-2.0.so.0", {SDL_FUNCTIONS(DOSVM_FUNCTION_ENTRY)});
  return why;
}

constexpr auto kFrameInterval = std::chrono::milliseconds(16);
// Height kept free for the window manager's frame when it does not tell its
// own (before the window is first shown).
constexpr int kFrameAllowance = 32;

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;  // of the picture in the texture
  int frameLeft = 0, frameTop = 0;  // of the window manager's frame, as last seen
  std::chrono::steady_clock::time_point lastFrame{};
  bool quit = false;
  int scale = 1;                     // whole factor of the picture the held strip is drawn at
  std::vector<std::string> status;   // the lines below the screen once the program has ended
};
Window w;

// BIOS keys (scan code << 8 | ASCII) of the keys that give no text.
uint16_t biosKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return 0x1C0D;
    case SDLK_ESCAPE: return 0x011B;
    case SDLK_BACKSPACE: return 0x0E08;
    case SDLK_TAB: return 0x0F09;
    case SDLK_UP: return 0x4800;
    case SDLK_DOWN: return 0x5000;
    case SDLK_LEFT: return 0x4B00;
    case SDLK_RIGHT: return 0x4D00;
    case SDLK_HOME: return 0x4700;
    case SDLK_END: return 0x4F00;
    case SDLK_PAGEUP: return 0x4900;
    case SDLK_PAGEDOWN: return 0x5100;
    case SDLK_INSERT: return 0x5200;
    case SDLK_DELETE: return 0x5300;
    default:
      if (k >= SDLK_F1 && k <= SDLK_F10) return uint16_t((0x3B + (k - SDLK_F1)) << 8);
      return 0;
  }
}

// Scan code of a typed ASCII character (US layout).
uint8_t scanOf(char c) {
  static const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  static const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
  static const uint8_t first[] = {0x02, 0x10, 0x1E, 0x2C};
  if (c == ' ') return 0x39;
  for (int r = 0; r < 4; r++)
    for (int i = 0; rows[r][i]; i++)
      if (rows[r][i] == c || shifted[r][i] == c) return uint8_t(first[r] + i);
  return 0;
}

// A window position as the mouse driver counts it: pixels of the graphics
// mode, or the 640x200 grid of the text screen.
void moveMouse(Machine& m, int wx, int wy) {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(w.window, &ww, &wh);
  int px = wx * w.width / std::max(ww, 1), py = wy * w.height / std::max(wh, 1);
  if (!m.vga.graphics) py = py * 200 / std::max(w.height, 1);
  MouseState& ms = m.mouse;
  ms.x = std::clamp(px, ms.minX, ms.maxX);
  ms.y = std::clamp(py, ms.minY, ms.maxY);
}

void handleEvent(Machine& m, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      w.quit = true;
      m.stopWith(StopKind::Exit, 0, "the window was closed");
      break;
    case SDL_TEXTINPUT:
      for (const char* p = e.text.text; *p; p++)
        if (uint8_t(*p) < 0x80) m.s.keys.push_back(uint16_t(scanOf(*p)) << 8 | uint8_t(*p));
      break;
    case SDL_KEYDOWN: {
      uint16_t key = biosKey(e.key.keysym.sym);
      if (!key && (e.key.keysym.mod & KMOD_CTRL) && e.key.keysym.sym >= SDLK_a && e.key.keysym.sym <= SDLK_z)
        key = uint16_t(scanOf(char(e.key.keysym.sym)) << 8 | (e.key.keysym.sym - SDLK_a + 1));
      if (key) m.s.keys.push_back(key);
      break;
    }
    case SDL_MOUSEMOTION: moveMouse(m, e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
      if (e.type == SDL_MOUSEBUTTONDOWN) m.mouse.buttons |= bit;
      else m.mouse.buttons &= ~bit;
      moveMouse(m, e.button.x, e.button.y);
      break;
    }
  }
}

// The blinking text cursor: the scan lines of the cursor shape (CH start,
// CL end, 8-line cells as the BIOS counts them, doubled for the 16-line
// cells; bit 5 of CH hides it) in the colour of the cell's characters.
void drawCursor(Machine& m, Picture& pic) {
  uint16_t shape = m.video.cursorShape;
  bool on = (SDL_GetTicks() / 267) % 2 == 0;
  if (!on || (shape & 0x2000) || pic.width != 640 || pic.height != 400) return;
  int start = (shape >> 8) & 7, end = shape & 7;
  uint32_t colour = textColour(m.read16(kTextBase + uint32_t(m.video.row * 80 + m.video.col) * 2) >> 8);
  for (int line = start * 2; line <= end * 2 + 1 && line < 16; line++)
    for (int x = 0; x < 8; x++) {
      uint8_t* p = &pic.rgb[(size_t(m.video.row * 16 + line) * 640 + m.video.col * 8 + x) * 3];
      p[0] = uint8_t(colour >> 16), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour);
    }
}

// The room a window's inside has on the display it stands on: the
// display's usable part (without panels and docks) less the window
// manager's frame; w 0 when the display does not tell it.
SDL_Rect displayRoom() {
  int display = SDL_GetWindowDisplayIndex(w.window);
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0) return {};
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(w.window, &top, &left, &bottom, &right) != 0 || top + bottom == 0) top = kFrameAllowance;
  w.frameLeft = left, w.frameTop = top;
  return {usable.x + left, usable.y + top, usable.w - left - right, usable.h - top - bottom};
}

// Draws the screen into the renderer (shown by SDL_RenderPresent); once the
// program has ended, the screen at the scale it had, with the status below
// (the window grows downwards: it stays where the person saw it). Answers
// whether the window was resized for a new mode.
bool draw(Machine& m) {
  bool resized = false;
  Picture pic = vgaPicture(m);
  bool held = !w.status.empty();
  if (held) pic = withStatusStrip(pic, w.scale, w.status);
  else if (!m.vga.graphics) drawCursor(m, pic);
  if (pic.width != w.width || pic.height != w.height || !w.texture) {
    if (w.texture) SDL_DestroyTexture(w.texture);
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, pic.width, pic.height);
    w.width = pic.width, w.height = pic.height;
    int scale = held ? 1 : comfortableScale(pic.width, pic.height);
    SDL_Rect room = displayRoom();
    WindowSize size = fittedWindow(pic.width, pic.height, scale, room.w, room.h);
    // The strip is drawn on the screen at the whole factor the window had
    // (1 for a window made smaller than the screen).
    if (!held) w.scale = std::max(1, size.width / pic.width);
    SDL_SetWindowSize(w.window, size.width, size.height);
    // In the middle of the room, frame included (SDL's own centring leaves
    // the frame out: a window as high as the room would reach below it).
    // The window manager places the frame's corner where the window is put.
    if (!held && room.w > 0)
      SDL_SetWindowPosition(w.window, room.x - w.frameLeft + std::max(0, (room.w - size.width) / 2),
                            room.y - w.frameTop + std::max(0, (room.h - size.height) / 2));
    else if (!held)
      SDL_SetWindowPosition(w.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    resized = true;
  }
  if (!w.texture) return resized;
  SDL_UpdateTexture(w.texture, nullptr, pic.rgb.data(), pic.width * 3);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
  return resized;
}

}  // namespace

std::string windowOpen() {
  if (w.window) return "";
  // Without a display named and without a driver asked of SDL there is no
  // window to open (SDL would only try its drivers, and complain on the way).
  bool x11 = std::getenv("DISPLAY"), wayland = std::getenv("WAYLAND_DISPLAY"), driver = std::getenv("SDL_VIDEODRIVER");
  if (!x11 && !wayland && !driver) return "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
  if (!loadSdl().empty()) return loadSdl();
  if (!driver) SDL_SetHint("SDL_VIDEODRIVER", wayland ? "wayland,x11" : "x11");  // the display there is
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return SDL_GetError();
  w.window = SDL_CreateWindow("dosvm", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 400, SDL_WINDOW_SHOWN);
  if (!w.window) {
    std::string why = SDL_GetError();
    SDL_Quit();
    return why;
  }
  w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  if (!w.renderer) {
    std::string why = SDL_GetError();
    windowClose();
    return why;
  }
  SDL_StartTextInput();
  return "";
}

bool windowIsOpen() { return w.window && !w.quit; }

void windowPoll(Machine& m) {
  if (!w.window) return;
  auto now = std::chrono::steady_clock::now();
  if (now - w.lastFrame < kFrameInterval) return;
  w.lastFrame = now;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleEvent(m, e);
  // The pointer shows over the window while the program shows the mouse cursor.
  SDL_ShowCursor(m.mouse.visible >= 0 ? SDL_ENABLE : SDL_DISABLE);
  draw(m);
  SDL_RenderPresent(w.renderer);
}

void windowWait(Machine& m, int ms) {
  if (!w.window) return;
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, ms)) handleEvent(m, e);
  w.lastFrame = {};
  windowPoll(m);
}

namespace {

// The keys that only change others, and those the desktop may be given
// (Alt or the logo key held), do not end the wait.
bool endsTheWait(const SDL_KeyboardEvent& k) {
  switch (k.keysym.sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
    case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return false;
    default:
      return !k.repeat && !(k.keysym.mod & (KMOD_ALT | KMOD_GUI));
  }
}

// What the status strip says: why the program stopped, if it did not end
// by itself, then how it ended, broken to the picture's width.
std::vector<std::string> endedLines(const Machine& m, int code) {
  size_t columns = size_t(std::max(w.width * w.scale - 2 * kStripMarginX, 8) / 8);
  std::vector<std::string> lines;
  if (!m.stopMessage.empty()) lines = wrapText("dosvm: " + m.stopMessage, columns);
  for (const std::string& l :
       wrapText("The program ended with exit code " + std::to_string(code) + ". Press any key or close the window",
                columns))
    lines.push_back(l);
  return lines;
}

}  // namespace

void windowHold(Machine& m, int code) {
  // A window of a display-less driver can be neither seen nor answered.
  if (!windowIsOpen()) return;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) return;
  // The screen as it is now sets the scale the strip is drawn at: the
  // program may have ended before a frame of its last mode was drawn (back
  // in the text mode after graphics, the graphics' scale would not fit).
  draw(m);
  w.status = endedLines(m, code);
  SDL_ShowCursor(SDL_ENABLE);  // whatever the program chose
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_KEYDOWN);  // typed for the program, not for this wait
  SDL_FlushEvent(SDL_TEXTINPUT);
  for (bool first = true;; first = false) {
    draw(m);
    SDL_RenderPresent(w.renderer);
    if (first) SDL_SetWindowTitle(w.window, "dosvm: the program ended");  // once it shows so
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, 100)) continue;
    if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && endsTheWait(e.key))) break;
  }
}

std::string windowSnapshot(Machine& m, const std::string& path) {
  if (!w.renderer) return "no window";
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleEvent(m, e);
  // A mode the window has not shown yet resizes it first; the renderer
  // takes the new size from the event that follows (waited for up to 1 s).
  if (draw(m)) {
    SDL_RenderPresent(w.renderer);
    for (int i = 0; i < 100; i++) {
      bool sized = false;
      while (SDL_PollEvent(&e)) {
        handleEvent(m, e);
        sized |= e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
      }
      if (sized) break;
      SDL_Delay(5);
    }
    draw(m);
  }
  int ww = 0, wh = 0;
  if (SDL_GetRendererOutputSize(w.renderer, &ww, &wh) != 0) return SDL_GetError();
  Picture pic;
  pic.width = ww, pic.height = wh;
  pic.rgb.resize(size_t(ww) * wh * 3);
  if (SDL_RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_RGB24, pic.rgb.data(), ww * 3) != 0) return SDL_GetError();
  SDL_RenderPresent(w.renderer);
  return writePng(pic, path);
}

void windowClose() {
  if (w.texture) SDL_DestroyTexture(w.texture);
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  if (w.window) SDL_DestroyWindow(w.window);
  if (w.window) SDL_Quit();
  w = Window{};
}

}  // namespace dosvm
