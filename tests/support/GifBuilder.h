// Hand-built GIF files for the tests of animations and emoticons: every
// field of the file is spelled out by the test, independent of the codec
// library under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GifFrameDesc {
    int left = 0, top = 0, width = 0, height = 0;
    int delay = 0;                      // 1/100 s
    int disposal = 0;
    int transparent = -1;               // index, or -1 for none
    bool interlaced = false;
    std::vector<uint32_t> localTable;   // 0xRRGGBB entries; empty: none
    std::vector<uint8_t> pixels;        // width * height indices, top row first
};

struct GifDesc {
    int width = 0, height = 0;
    std::vector<uint32_t> globalTable;  // 0xRRGGBB entries; empty: none
    int background = 0;
    int loop = -1;                      // NETSCAPE2.0 count; -1: no loop block
    std::vector<GifFrameDesc> frames;
};

std::string BuildGif(const GifDesc &desc);

// "a/b.gif" -> u"\\My Documents\\a\\b.gif", where the tests keep their files.
std::u16string DocumentPath(const std::string &name);

// A screen with its global table and no frames yet.
GifDesc Screen(int width, int height, std::vector<uint32_t> globalTable);

// A frame of one colour index.
GifFrameDesc SolidFrame(int left, int top, int width, int height, uint8_t index);
