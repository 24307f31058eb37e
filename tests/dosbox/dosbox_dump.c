/* dosbox_dump: turns what RUNDUMP.COM wrote in DOSBox into what dosvm gives,
 * and the keys of a case into what RUNDUMP.COM reads.
 *   dosbox_dump screen SCREEN.BIN         the screen as dosvm --screen prints it
 *   dosbox_dump png VGA.BIN PAL.BIN OUT   the mode 13h picture as dosvm --png draws it
 *   dosbox_dump keys TEXT OUT             dosvm --keys TEXT as BIOS key words
 * Exit status 0, 1 on bad input (a message on stderr), 2 for keys that the
 * BIOS buffer cannot hold (more than 15, or escapes other than \r \e \b \t). */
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

/* 320x200, each pixel its DAC colour scaled from 6 to 8 bits as dosvm does. */
static int picture(const char *vga, const char *pal, const char *out) {
  static unsigned char pixels[64000], dac[768], rgb[64000 * 3];
  if (!read_exact(vga, pixels, sizeof pixels)) return fail("cannot read the picture", vga);
  if (!read_exact(pal, dac, sizeof dac)) return fail("cannot read the palette", pal);
  for (int i = 0; i < 64000; i++)
    for (int c = 0; c < 3; c++) rgb[i * 3 + c] = (unsigned char)((dac[pixels[i] * 3 + c] & 63) * 255 / 63);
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
  fprintf(stderr, "usage: dosbox_dump screen SCREEN.BIN | png VGA.BIN PAL.BIN OUT.PNG | keys TEXT OUT\n");
  return 1;
}
