/* dosbox_dump: turns what RUNDUMP.COM wrote in DOSBox into what dosvm gives,
 * and the keys of a case into what RUNDUMP.COM reads.
 *   dosbox_dump screen SCREEN.BIN         the screen as dosvm --screen prints it
 *   dosbox_dump png VGA.BIN PAL.BIN OUT   the mode 13h picture as dosvm --png draws it
 *   dosbox_dump compare13 EXPECTED.png VGA.BIN PAL.BIN
 *                                         that picture compared with dosvm's, pixel
 *                                         by pixel, except for the glyphs of text
 *   dosbox_dump keys TEXT OUT             dosvm --keys TEXT as BIOS key words
 * Exit status 0, 1 on bad input or pictures that differ (a message), 2 for
 * keys that the BIOS buffer cannot hold (more than 15, or escapes other than
 * \r \e \b \t). */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kRows = 25, kCols = 80, kScreenBytes = kRows * kCols * 2 };

static int fail(const char *what, const char *path) {
  fprintf(stderr, "dosbox_dump: %s %s\n", what, path);
  return 1;
}

/* Reads exactly SIZE bytes of PATH into BUF; 0 on failure. */
static int read_exact(const char *path, unsigned char *buf, size_t size) {
  FILE *f = fopen(path, "rb");
  size_t got = f ? fread(buf, 1, size, f) : 0;
  if (f) fclose(f);
  return got == size;
}

/* The 25 lines (trailing blanks cut, control characters as '.'), then the
 * runs of attributes other than 07h: the format of dosvm's screenDump. */
static int screen(const char *path) {
  unsigned char b[kScreenBytes + 3];
  if (!read_exact(path, b, sizeof b)) return fail("cannot read the screen dump", path);
  printf("===== screen (mode %02Xh, cursor row %d, column %d) =====\n", b[kScreenBytes], b[kScreenBytes + 1],
         b[kScreenBytes + 2]);
  for (int row = 0; row < kRows; row++) {
    char line[kCols + 1];
    int n = 0;
    for (int col = 0; col < kCols; col++) {
      unsigned char ch = b[(row * kCols + col) * 2];
      line[col] = (ch < 0x20 || ch == 0x7F) ? '.' : (char)ch;
      if (line[col] != ' ') n = col + 1;
    }
    line[n] = 0;
    printf("%s\n", line);
  }
  printf("===== colours (runs of attributes other than 07) =====\n");
  for (int row = 0; row < kRows; row++) {
    int any = 0;
    for (int col = 0; col < kCols;) {
      unsigned char attr = b[(row * kCols + col) * 2 + 1];
      int end = col;
      while (end + 1 < kCols && b[(row * kCols + end + 1) * 2 + 1] == attr) end++;
      if (attr != 0x07) {
        if (!any) printf("row %d:", row);
        printf(" %d-%d=%02X", col, end, attr);
        any = 1;
      }
      col = end + 1;
    }
    if (any) printf("\n");
  }
  return 0;
}

enum { kWidth = 320, kHeight = 200, kPixels = kWidth * kHeight };

/* 320x200, each pixel its DAC colour scaled from 6 to 8 bits as dosvm does. */
static int draw(const char *vga, const char *pal, unsigned char *rgb) {
  static unsigned char pixels[kPixels], dac[768];
  if (!read_exact(vga, pixels, sizeof pixels)) return fail("cannot read the picture", vga);
  if (!read_exact(pal, dac, sizeof dac)) return fail("cannot read the palette", pal);
  for (int i = 0; i < kPixels; i++)
    for (int c = 0; c < 3; c++) rgb[i * 3 + c] = (unsigned char)((dac[pixels[i] * 3 + c] & 63) * 255 / 63);
  return 0;
}

/* The colours of the 8x8 cell at (cx, cy): how many (at most 3 counted),
 * and the first two, as 24-bit values. */
static int cell_colours(const unsigned char *rgb, int cx, int cy, unsigned *two) {
  int n = 0;
  for (int y = cy * 8; y < cy * 8 + 8; y++)
    for (int x = cx * 8; x < cx * 8 + 8; x++) {
      const unsigned char *p = rgb + (y * kWidth + x) * 3;
      unsigned c = (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
      if ((n < 1 || two[0] != c) && (n < 2 || two[1] != c)) {
        if (n == 2) return 3;
        two[n++] = c;
      }
    }
  if (n == 2 && two[0] > two[1]) { unsigned t = two[0]; two[0] = two[1]; two[1] = t; }
  return n;
}

/* The picture against dosvm's: equal in every pixel, except that an 8x8
 * character cell of the text grid may differ where both pictures hold the
 * same two colours there (a glyph of text: the BIOS's font is not dosvm's). */
static int compare13(const char *expected, const char *vga, const char *pal) {
  static unsigned char got[kPixels * 3], want[kPixels * 3];
  if (draw(vga, pal, got)) return 1;
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, expected)) return fail("cannot read", expected);
  image.format = PNG_FORMAT_RGB;
  if (image.width != kWidth || image.height != kHeight || !png_image_finish_read(&image, NULL, want, 0, NULL))
    return fail("is not a 320x200 picture:", expected);
  int glyphs = 0, bad = 0;
  for (int cy = 0; cy < kHeight / 8; cy++)
    for (int cx = 0; cx < kWidth / 8; cx++) {
      int same = 1;
      for (int y = cy * 8; y < cy * 8 + 8 && same; y++)
        same = memcmp(got + (y * kWidth + cx * 8) * 3, want + (y * kWidth + cx * 8) * 3, 24) == 0;
      if (same) continue;
      unsigned a[2], b[2];
      if (cell_colours(got, cx, cy, a) == 2 && cell_colours(want, cx, cy, b) == 2 && a[0] == b[0] && a[1] == b[1]) {
        glyphs++;
        continue;
      }
      if (bad++ == 0) printf("the 8x8 cell at x %d, y %d differs (not a glyph of two colours)\n", cx * 8, cy * 8);
    }
  printf("%d cells differ as glyphs of text, %d cells differ otherwise\n", glyphs, bad);
  return bad != 0;
}

static int picture(const char *vga, const char *pal, const char *out) {
  static unsigned char rgb[kPixels * 3];
  if (draw(vga, pal, rgb)) return 1;
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 320;
  image.height = 200;
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, out, 0, rgb, 320 * 3, NULL)) return fail("cannot write", out);
  return 0;
}

/* The US-layout scan code of an ASCII character, 0 when there is none. */
static unsigned scan_code(unsigned char ch) {
  static const char *rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  static const char *shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
  static const unsigned first[] = {0x02, 0x10, 0x1E, 0x2C};
  switch (ch) {
    case 27: return 0x01;
    case 8: return 0x0E;
    case 9: return 0x0F;
    case 13: return 0x1C;
    case ' ': return 0x39;
    case '\\': case '|': return 0x2B;
  }
  for (int r = 0; r < 4; r++) {
    const char *p = ch ? strchr(rows[r], ch) : NULL, *q = ch ? strchr(shifted[r], ch) : NULL;
    if (p) return first[r] + (unsigned)(p - rows[r]);
    if (q) return first[r] + (unsigned)(q - shifted[r]);
  }
  return 0;
}

static int keys(const char *text, const char *out) {
  unsigned char words[30];
  int n = 0;
  for (const char *p = text; *p; p++) {
    unsigned char ch = (unsigned char)*p;
    if (ch == '\\') {
      const char *esc = strchr("rebt", p[1]);
      if (!p[1] || !esc) return 2;
      ch = (unsigned char)("\r\x1b\b\t"[esc - "rebt"]);
      p++;
    }
    unsigned scan = scan_code(ch);
    if (!scan || n == 15) return 2;
    words[n * 2] = ch;
    words[n * 2 + 1] = (unsigned char)scan;
    n++;
  }
  FILE *f = fopen(out, "wb");
  if (!f || fwrite(words, 2, (size_t)n, f) != (size_t)n || fclose(f) != 0) return fail("cannot write", out);
  return 0;
}

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "screen") == 0) return screen(argv[2]);
  if (argc == 5 && strcmp(argv[1], "png") == 0) return picture(argv[2], argv[3], argv[4]);
  if (argc == 4 && strcmp(argv[1], "keys") == 0) return keys(argv[2], argv[3]);
  if (argc == 5 && strcmp(argv[1], "compare13") == 0) return compare13(argv[2], argv[3], argv[4]);
  fprintf(stderr, "usage: dosbox_dump screen SCREEN.BIN | png VGA.BIN PAL.BIN OUT.PNG | keys TEXT OUT |\n"
                  "                   compare13 EXPECTED.PNG VGA.BIN PAL.BIN\n");
  return 1;
}
