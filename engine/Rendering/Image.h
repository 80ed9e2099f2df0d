#pragma once
// An RGBA8 picture read back from the renderer (screenshots, pixel tests). Row 0 is the top
// row, as in image files; At(x, y) counts y from the top.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Core/Math.h"
#include "engine/Platform/FileSystem.h"

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, top row first

    bool Empty() const { return width <= 0 || height <= 0; }
    // Pixel colour 0..1; transparent black outside the picture.
    Color At(int x, int y) const;
    // Mean colour of the square of side 2 * radius + 1 around (x, y), clipped to the picture.
    Color Average(int x, int y, int radius) const;

    // PNG file bytes; empty for an empty image.
    std::string EncodePng() const;
    // Written atomically (temporary file, then rename) over a regular file or nothing; the
    // folder must exist. `links` as in FileSystem::WriteAtomic.
    bool WritePng(const std::filesystem::path& path, std::string* error = nullptr,
                  FileSystem::Links links = FileSystem::Links::Refuse) const;
    static bool DecodePng(const std::string& bytes, Image& out);
};

}  // namespace engine
