// Draws the game's icon with its own sprite painter and writes it as PNG files for the desktop:
//   harbor_icon OUT_DIR SIZE...   ->  OUT_DIR/harbor-SIZE.png for each size (16..1024 px)
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/UI/HudSprites.h"
#include "engine/Rendering/Image.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: harbor_icon OUT_DIR SIZE...\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 16 || size > 1024) {
            std::fprintf(stderr, "harbor_icon: size '%s' is not a whole number from 16 to 1024\n", argv[i]);
            return 2;
        }
        const int n = static_cast<int>(size);
        auto sprite = content::PaintAppIcon(n);
        const auto& pixels = sprite->Texture()->Pixels32();
        // The texture's first row is its bottom one; a PNG starts at the top.
        engine::Image image;
        image.width = n;
        image.height = n;
        image.rgba.resize(pixels.size());
        const size_t row = static_cast<size_t>(n) * 4;
        for (int y = 0; y < n; ++y)
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(n - 1 - y)), row,
                        image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
        std::string error;
        std::filesystem::path out = dir / ("harbor-" + std::to_string(n) + ".png");
        if (!image.WritePng(out, &error)) {
            std::fprintf(stderr, "harbor_icon: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
