// Comparing a picture the system made with one the host's tools made:
// ImageMagick's PSNR of a 24-bit bitmap against an image file on the host.
// Header only: it uses the media library, which test_support does not link.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "media/Bitmap.h"
#include "support/TestDevice.h"

// 0 when they cannot be compared, infinity when they are equal.
inline double PsnrAgainst(const PACKED_DIB *dib, const std::string &imagePath)
{
    const std::string ours = imagePath + ".ours.bmp";
    const BYTE *bits = Dib_GetBits(dib);
    const DWORD pixelBytes = static_cast<DWORD>(Dib_RowBytes(dib->header.biWidth, 24) * dib->header.biHeight);
    const DWORD offset = 14 + sizeof(BITMAPINFOHEADER);
    std::string file = "BM";
    auto put32 = [&file](DWORD v) { file.append(reinterpret_cast<const char *>(&v), 4); };
    put32(offset + pixelBytes);
    put32(0);
    put32(offset);
    file.append(reinterpret_cast<const char *>(&dib->header), sizeof(BITMAPINFOHEADER));
    file.append(reinterpret_cast<const char *>(bits), pixelBytes);
    WriteHostFile(ours, file);
    const std::string command = "/usr/bin/compare -metric PSNR '" + ours + "' '" + imagePath + "' null: 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return 0;
    char text[128] = {};
    size_t n = fread(text, 1, sizeof text - 1, pipe);
    pclose(pipe);
    std::filesystem::remove(ours);
    return n ? std::atof(text) : 0;
}
