/* png_compare EXPECTED ACTUAL: compares the pixels of two PNG pictures.
 * Exit status 0 when both have the same size and the same RGB value in
 * every pixel, 1 when they differ (the sizes, or how many pixels differ and
 * the first of them, on standard output), 2 when a picture cannot be read. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  png_uint_32 width, height;
  unsigned char *rgb;
} Picture;

/* Reads PATH as 8-bit RGB; prints why on stderr and returns 0 on failure. */
static int read_picture(const char *path, Picture *p) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    fprintf(stderr, "png_compare: cannot read %s: %s\n", path, image.message);
    return 0;
  }
  image.format = PNG_FORMAT_RGB;
  p->width = image.width;
  p->height = image.height;
  p->rgb = malloc(PNG_IMAGE_SIZE(image));  /* freed by main */
  if (!p->rgb || !png_image_finish_read(&image, NULL, p->rgb, 0, NULL)) {
    fprintf(stderr, "png_compare: cannot decode %s: %s\n", path, image.message);
    png_image_free(&image);
    return 0;
  }
  return 1;
}

/* 0 when the pictures are equal; else 1, with how they differ printed. */
static int compare(const Picture *want, const Picture *got) {
  if (want->width != got->width || want->height != got->height) {
    printf("picture is %ux%u, expected %ux%u\n", (unsigned)got->width, (unsigned)got->height,
           (unsigned)want->width, (unsigned)want->height);
    return 1;
  }
  unsigned long differ = 0, first = 0;
  for (unsigned long i = 0; i < (unsigned long)want->width * want->height; i++) {
    if (memcmp(want->rgb + i * 3, got->rgb + i * 3, 3) != 0 && differ++ == 0) first = i;
  }
  if (differ == 0) return 0;
  const unsigned char *w = want->rgb + first * 3, *g = got->rgb + first * 3;
  printf("%lu pixels differ; the first at x %lu, y %lu: %02x%02x%02x, expected %02x%02x%02x\n",
         differ, first % want->width, first / want->width, g[0], g[1], g[2], w[0], w[1], w[2]);
  return 1;
}

int main(int argc, char **argv) {
  Picture want, got;
  if (argc != 3) {
    fprintf(stderr, "usage: png_compare EXPECTED ACTUAL\n");
    return 2;
  }
  want.rgb = got.rgb = NULL;
  int status = 2;
  if (read_picture(argv[1], &want) && read_picture(argv[2], &got)) status = compare(&want, &got);
  free(want.rgb);
  free(got.rgb);
  return status;
}
