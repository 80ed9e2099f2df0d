/*
 * Reads single pixels and averages from an RGBA8 buffer and converts it to and from PNG through
 * stb. Writing encodes fully in memory before the file system is involved, so a failed encode
 * leaves the target file alone. The stb code is compiled here with static linkage.
 */
#include "engine/Rendering/Image.h"

#include <algorithm>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "engine/Platform/FileSystem.h"

namespace engine {

Color Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear;
    // Widened before multiplying so large pictures do not overflow int. At width 10, pixel (3, 2)
    // starts at byte (20 + 3) * 4 = 92.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

// Radius 1 at the corner (0, 0) averages 4 pixels, not 9; a square wholly outside leaves n at 0
// and gives Clear.
Color Image::Average(int x, int y, int radius) const {
    Vec4 sum(0.0f);
    int n = 0;
    for (int yy = std::max(y - radius, 0); yy <= std::min(y + radius, height - 1); ++yy) {
        for (int xx = std::max(x - radius, 0); xx <= std::min(x + radius, width - 1); ++xx) {
            sum += At(xx, yy).ToVec4();
            ++n;
        }
    }
    return n ? Color::FromVec4(sum / static_cast<float>(n)) : Color::Clear;
}

std::string Image::EncodePng() const {
    // The fields are public and may disagree; the encoder would read past a buffer that is too
    // short.
    if (Empty() || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return {};
    std::string out;
    auto write = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(write, &out, width, height, 4, rgba.data(), width * 4)) return {};
    return out;
}

bool Image::WritePng(const std::filesystem::path& path, std::string* error, FileSystem::Links links) const {
    std::string png = EncodePng();
    if (png.empty()) {
        if (error) *error = "nothing to write";
        return false;
    }
    return FileSystem::WriteAtomic(path, png, error, links);
}

bool Image::DecodePng(const std::string& bytes, Image& out) {
    int w = 0, h = 0, channels = 0;
    // The final 4 forces RGBA whatever the file holds. On failure `out` is unchanged.
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) return false;
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace engine
