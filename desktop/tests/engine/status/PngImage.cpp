#include "engine/status/PngImage.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace wrenhold::ondrel::sample {
namespace {

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    if (at + 4 > bytes.size()) throw std::runtime_error("PNG cut short");
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8U) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

std::string Inflate(const std::string& compressed, std::size_t expected) {
    std::string out(expected, '\0');
    uLongf length = static_cast<uLongf>(out.size());
    if (::uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(compressed.data()),
                     static_cast<uLong>(compressed.size())) != Z_OK ||
        length != expected) {
        throw std::runtime_error("PNG data does not inflate to its size");
    }
    return out;
}

std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

}  // namespace

PngImage PngImage::Decode(std::string_view bytes) {
    if (!bytes.starts_with("\x89PNG\r\n\x1a\n")) throw std::runtime_error("not a PNG");
    PngImage image;
    std::size_t channels = 0;
    std::string compressed;
    for (std::size_t at = 8; at < bytes.size();) {
        const std::uint32_t length = BigEndian32(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::string_view data = bytes.substr(at + 8, length);
        if (type == "IHDR") {
            image.Width = BigEndian32(data, 0);
            image.Height = BigEndian32(data, 4);
            const auto depth = static_cast<std::uint8_t>(data[8]);
            const auto colour = static_cast<std::uint8_t>(data[9]);
            if (depth != 8 || (colour != 2 && colour != 6) || data[12] != 0) {
                throw std::runtime_error("PNG of a kind this reader does not take");
            }
            channels = colour == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            compressed.append(data);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    if (channels == 0) throw std::runtime_error("PNG without a header");

    const std::size_t stride = image.Width * channels;
    const std::string raw = Inflate(compressed, image.Height * (stride + 1));
    std::vector<std::uint8_t> previous(stride, 0);
    std::vector<std::uint8_t> row(stride);
    image.Pixels.reserve(static_cast<std::size_t>(image.Width) * image.Height);
    for (std::size_t y = 0; y < image.Height; ++y) {
        const auto filter = static_cast<std::uint8_t>(raw[y * (stride + 1)]);
        for (std::size_t x = 0; x < stride; ++x) {
            const auto value = static_cast<std::uint8_t>(raw[y * (stride + 1) + 1 + x]);
            const int left = x >= channels ? row[x - channels] : 0;
            const int up = previous[x];
            const int upLeft = x >= channels ? previous[x - channels] : 0;
            int predicted = 0;
            switch (filter) {
                case 0: break;
                case 1: predicted = left; break;
                case 2: predicted = up; break;
                case 3: predicted = (left + up) / 2; break;
                case 4: predicted = Paeth(left, up, upLeft); break;
                default: throw std::runtime_error("PNG row with an unknown filter");
            }
            row[x] = static_cast<std::uint8_t>(value + predicted);
        }
        for (std::size_t x = 0; x < stride; x += channels) image.Pixels.push_back(Rgb{row[x], row[x + 1], row[x + 2]});
        std::swap(previous, row);
    }
    return image;
}

std::size_t PngImage::Count(Rgb colour) const noexcept {
    return static_cast<std::size_t>(std::count(Pixels.begin(), Pixels.end(), colour));
}

}  // namespace wrenhold::ondrel::sample
