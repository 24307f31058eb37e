#pragma once
// Sizes of the frame's layout rules are given in twips; the screen has 15
// twips per pixel.
constexpr int TwipsPerPixel = 15;
constexpr int twipsToPixels(int twips) { return twips / TwipsPerPixel; }
constexpr int pixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }
