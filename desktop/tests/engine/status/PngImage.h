#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace wrenhold::ondrel::sample {

// An 8-bit RGB or RGBA picture as a browser's screenshot writes it, decoded to RGB pixels.
struct PngImage {
    struct Rgb {
        std::uint8_t R = 0;
        std::uint8_t G = 0;
        std::uint8_t B = 0;
        friend bool operator==(const Rgb&, const Rgb&) = default;
    };

    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::vector<Rgb> Pixels;  // row by row

    // Reads a non-interlaced PNG of 8 bits a channel, truecolour with or without alpha; anything
    // else throws std::runtime_error.
    [[nodiscard]] static PngImage Decode(std::string_view bytes);

    // How many pixels have exactly this colour.
    [[nodiscard]] std::size_t Count(Rgb colour) const noexcept;
};

}  // namespace wrenhold::ondrel::sample
